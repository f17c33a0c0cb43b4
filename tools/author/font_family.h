// Fonts by family name: a manifest's "family=DejaVu Sans style=Bold" found
// among the system's fonts by fontconfig.
#pragma once

#include <filesystem>
#include <string>

// Whether a font source names a family ("family=NAME [style=STYLE]") rather than a file.
bool IsFontFamily(const std::string& source);

// The file of the family and style that `source` names; empty, with `error`
// naming the family (and the style), when no installed font is that family.
std::filesystem::path FindFontFamily(const std::string& source, std::string& error);
