// The font pair: a glyph file (.tdf) of opaque 10 x 13 cells in the screen's
// 5:6:5 format (little-endian, row by row, 20 bytes a row, 260 a cell), one
// after another in glyph index order with no header, and a width file
// (.tds) of one advance byte per glyph index. Neither file holds a count:
// 224 glyphs cover the codes 32 to 255, 256 cover every code.
#pragma once

#include <cstdint>
#include <span>

#include "format/byte_reader.h"

inline constexpr int GLYPH_WIDTH = 10;
inline constexpr int GLYPH_HEIGHT = 13;
inline constexpr int GLYPH_PITCH = 2 * GLYPH_WIDTH;            // bytes per cell row
inline constexpr int GLYPH_BYTES = GLYPH_PITCH * GLYPH_HEIGHT;  // bytes per cell
inline constexpr int FONT_COUNT = 5;

// The glyph index of a character code: space is glyph 0, codes 0 to 31 are
// glyphs 224 to 255.
constexpr int GlyphIndex(uint8_t code) { return uint8_t(code - 32); }
// The code whose glyph lies in cell `index` (the inverse of GlyphIndex).
constexpr uint8_t GlyphCode(int index) { return uint8_t((index + 32) % 256); }

// Pixel (x, y) of glyph `index`'s cell: true, or false when the glyph file
// does not hold it.
inline bool LoadGlyphPixel(std::span<const uint8_t> glyphs, int index, int x, int y, uint16_t& pixel) {
  if (index < 0 || x < 0 || x >= GLYPH_WIDTH || y < 0 || y >= GLYPH_HEIGHT) return false;
  return CByteReader(glyphs).ReadU16(int64_t(index) * GLYPH_BYTES + y * GLYPH_PITCH + x * 2, pixel);
}
