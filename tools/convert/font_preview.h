// A picture of a built font: sample lines drawn as the reader draws page text
// (opaque cells at the advances, pen from column 8, 13 rows a line) over the
// reading area's colour, and the whole glyph sheet with each cell's advance.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/colour.h"
#include "convert/font_cells.h"
#include "convert/png_file.h"
#include "format/code_page.h"

// Byte codes for UTF-8 `text` in the code page; characters it lacks become '?'.
std::string EncodeSample(std::string_view text, CodePage page);

// The preview: `lines` (byte codes) on a 640-pixel-wide page over `paper`,
// then the glyph sheet; every pixel enlarged `scale` times.
RgbaImage RenderFontPreview(const FontFiles& font, Rgb paper, const std::vector<std::string>& lines,
                            int scale);
