// Bitmap fonts and text drawing. A font is a glyph file (.tdf) of opaque
// 10 x 13 cells and a width file (.tds) of advances; format/font_format.h
// lays them out.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "format/font_format.h"
#include "video/image16.h"

// One font: the bytes of its glyph and width files where the resource store
// holds them. Not owned; empty before the fonts are loaded.
struct Font {
  std::span<const uint8_t> glyphs;
  std::span<const uint8_t> widths;
};

// Copies the whole cell of `code`'s glyph, background included, with its
// top-left pixel at (x, y) of `target`; the part outside the target is left
// out. Returns the glyph's advance. A glyph whose cell or width lies beyond
// the font's files draws nothing and advances 0.
int DrawGlyph(Image16& target, int x, int y, const Font& font, uint8_t code);

// Draws `text` on one line from the top-left corner of `target`, up to its
// first NUL byte or its end; every other byte is a glyph. The target is not
// cleared first, and what reaches past its right edge is cut off.
void DrawString(Image16& target, const Font& font, std::string_view text);
