/*
 * Copies glyph cells from a font's bytes into a 16-bit image, clipped to the image's edges, and
 * lays out a string along the top row by adding up each glyph's advance.
 */
#include "page/font.h"

#include <algorithm>
#include <cstring>

int DrawGlyph(Image16& target, int x, int y, const Font& font, uint8_t code) {
  size_t index = size_t(GlyphIndex(code));
  size_t cell = index * GLYPH_BYTES;
  if (index >= font.widths.size() || cell + GLYPH_BYTES > font.glyphs.size()) return 0;
  int advance = font.widths[index];

  // The part of the cell that lies inside the target.
  int64_t left = std::max<int64_t>(0, -int64_t(x));
  // The edges are worked out in 64 bits so a large x cannot overflow; for example, x = 635 in a
  // 640-wide target gives right = 5, so only the cell's first five columns are copied.
  int64_t right = std::min<int64_t>(GLYPH_WIDTH, int64_t(target.width) - x);
  int64_t top = std::max<int64_t>(0, -int64_t(y));
  int64_t bottom = std::min<int64_t>(GLYPH_HEIGHT, int64_t(target.height) - y);
  // A cell lying wholly outside the target still moves the pen by its advance.
  if (left >= right || top >= bottom || target.pixels == nullptr) return advance;

  // Each glyph pixel takes two bytes, so the clipped columns are skipped as left * 2 bytes.
  const uint8_t* source = font.glyphs.data() + cell + left * 2;
  uint16_t* dest = target.pixels + (int64_t(y) + top) * target.width + x + left;
  size_t bytes = size_t(right - left) * 2;
  source += top * GLYPH_PITCH;
  for (int64_t r = top; r < bottom; ++r) {
    std::memcpy(dest, source, bytes);
    source += GLYPH_PITCH;
    dest += target.width;
  }
  return advance;
}

void DrawString(Image16& target, const Font& font, std::string_view text) {
  int x = 0;
  for (char c : text) {
    // Past the right edge nothing more can show: the pen only moves right.
    if (c == '\0' || x >= target.width) break;
    x += DrawGlyph(target, x, 0, font, uint8_t(c));
  }
}
