// The input is a 6-byte header (a target's width and height, one byte each,
// and a position, x and y as 16-bit little-endian signed values), then the
// glyph file, the width file and a text, separated by the cut marker. The
// text's first bytes are drawn as glyphs into targets of several sizes at
// positions on, across and past every edge, and the whole text as a string.
#include <climits>

#include "fuzz_support.h"
#include "page/font.h"

namespace {

constexpr size_t kHeaderBytes = 6;
constexpr size_t kGlyphsDrawn = 12;

int16_t Le16(std::span<const uint8_t> input, size_t at) {
  return int16_t(HeaderByte(input, at) | (HeaderByte(input, at + 1) << 8));
}

// Draws into a target of exactly width x height pixels, so that a write
// past it is seen.
void DrawInto(int width, int height, const Font& font, std::span<const uint8_t> text, int x0, int y0) {
  std::vector<uint16_t> pixels(size_t(width) * size_t(height));
  Image16 target{uint16_t(width), uint16_t(height), pixels.empty() ? nullptr : pixels.data()};
  const int positions[][2] = {{0, 0},
                              {-GLYPH_WIDTH, -GLYPH_HEIGHT},
                              {-GLYPH_WIDTH + 1, -GLYPH_HEIGHT + 1},
                              {-1, 3},
                              {3, -1},
                              {width - GLYPH_WIDTH, height - GLYPH_HEIGHT},
                              {width - 1, height - 1},
                              {width, 0},
                              {0, height},
                              {width + 1, height + 1},
                              {INT_MIN, INT_MIN},
                              {INT_MAX, INT_MAX},
                              {INT_MIN, 0},
                              {0, INT_MAX},
                              {x0, y0}};
  for (size_t i = 0; i < text.size() && i < kGlyphsDrawn; ++i) {
    for (const auto& p : positions) DrawGlyph(target, p[0], p[1], font, text[i]);
  }
  DrawString(target, font, {reinterpret_cast<const char*>(text.data()), text.size()});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  if (size < kHeaderBytes) return 0;
  std::vector<std::span<const uint8_t>> parts = SplitInput(input.subspan(kHeaderBytes));
  auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::span<const uint8_t>(); };

  // Each file in a block of its own size, so that a read past one is seen.
  std::vector<uint8_t> glyphs(part(0).begin(), part(0).end());
  std::vector<uint8_t> widths(part(1).begin(), part(1).end());
  std::vector<uint8_t> text(part(2).begin(), part(2).end());
  Font font{glyphs, widths};

  const int sizes[][2] = {{0, 0}, {1, 1}, {GLYPH_WIDTH - 1, GLYPH_HEIGHT - 1}, {GLYPH_WIDTH, GLYPH_HEIGHT},
                          {GLYPH_WIDTH + 1, 2}, {37, 5}, {input[0], input[1]}};
  for (const auto& s : sizes) DrawInto(s[0], s[1], font, text, Le16(input, 2), Le16(input, 4));

  // A target without pixels draws nothing but still advances.
  Image16 bare{GLYPH_WIDTH, GLYPH_HEIGHT, nullptr};
  for (uint8_t code : text) DrawGlyph(bare, 0, 0, font, code);
  return 0;
}
