/*
 * Thin wrappers over EscapedForLine: paths pass their native form, and names set its second
 * argument so quotes and backslashes are escaped too.
 */
#include "files/shown.h"

#include "format/utf8.h"

std::string Shown(std::string_view text) { return EscapedForLine(text); }

std::string Shown(const std::filesystem::path& file) { return EscapedForLine(file.native()); }

std::string PrintableName(std::string_view name) { return EscapedForLine(name, true); }

std::string QuotedName(std::string_view name) { return "\"" + PrintableName(name) + "\""; }
