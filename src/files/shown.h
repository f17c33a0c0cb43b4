// How text from outside (a path, a name read from a manifest or a pack) goes
// into a one-line message: control characters (C0, DEL and C1) and bytes
// that are not UTF-8 are written as \xNN, so that a message stays one line
// and shows what is really there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

std::string Shown(std::string_view text);
std::string Shown(const std::filesystem::path& file);
// A name as it is listed: as Shown, with the double quote and the backslash
// written as \xNN too, so that the quotes of QuotedName stay unambiguous.
std::string PrintableName(std::string_view name);
// PrintableName in double quotes.
std::string QuotedName(std::string_view name);
