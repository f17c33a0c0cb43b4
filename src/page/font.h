// Bitmap fonts and text drawing. A font is a glyph file (.tdf) of opaque
// 10 x 13 cells in the screen's 5:6:5 format, one after another in glyph
// index order, and a width file (.tds) of one advance byte per glyph.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "video/image16.h"

inline constexpr int GLYPH_WIDTH = 10;
inline constexpr int GLYPH_HEIGHT = 13;
inline constexpr int GLYPH_PITCH = 2 * GLYPH_WIDTH;            // bytes per cell row
inline constexpr int GLYPH_BYTES = GLYPH_PITCH * GLYPH_HEIGHT;  // bytes per cell
inline constexpr int FONT_COUNT = 5;

// One font: the bytes of its glyph and width files where the resource store
// holds them. Not owned; empty before the fonts are loaded.
struct Font {
  std::span<const uint8_t> glyphs;
  std::span<const uint8_t> widths;
};

// The glyph index of a character code: space is glyph 0, codes 0 to 31 are
// glyphs 224 to 255.
constexpr int GlyphIndex(uint8_t code) { return uint8_t(code - 32); }

// Copies the whole cell of `code`'s glyph, background included, with its
// top-left pixel at (x, y) of `target`; the part outside the target is left
// out. Returns the glyph's advance. A glyph whose cell or width lies beyond
// the font's files draws nothing and advances 0.
int DrawGlyph(Image16& target, int x, int y, const Font& font, uint8_t code);

// Draws `text` on one line from the top-left corner of `target`, up to its
// first NUL byte or its end; every other byte is a glyph. The target is not
// cleared first, and what reaches past its right edge is cut off.
void DrawString(Image16& target, const Font& font, std::string_view text);
