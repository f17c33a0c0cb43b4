#include "convert/font_preview.h"

#include <algorithm>

#include "format/utf8.h"
#include "page/page.h"

namespace vetra::convert {

namespace {

// The page view's layout.
constexpr int kPageWidth = PAGE_WIDTH;
constexpr int kPenColumn = PAGE_TEXT_LEFT;
constexpr int kPenRow = PAGE_TEXT_TOP;
constexpr int kLineRows = PAGE_LINE_HEIGHT;
constexpr int kSheetColumns = 16;
constexpr int kSlotWidth = GLYPH_WIDTH + 2;    // cell, grid line, advance row
constexpr int kSlotHeight = GLYPH_HEIGHT + 3;

const Rgb kGrid{128, 128, 128};
const Rgb kAdvance{220, 40, 40};

}  // namespace

std::string EncodeSample(std::string_view text, CodePage page) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const Utf8Char ch = DecodeUtf8Char(text, at);
    const int code = ch.valid ? CodePageCode(page, ch.code) : -1;
    out += code < 0 ? '?' : char(code);
  }
  return out;
}

RgbaImage RenderFontPreview(const FontFiles& font, Rgb paper, const std::vector<std::string>& lines,
                            int scale) {
  scale = std::clamp(scale, 1, 8);
  const int cells = int(std::min(font.widths.size(), font.glyphs.size() / GLYPH_BYTES));
  const int sheetRows = (cells + kSheetColumns - 1) / kSheetColumns;
  const int pageHeight = kPenRow * 2 + kLineRows * int(lines.size());
  const int sheetTop = pageHeight + 4;
  const int height = sheetTop + sheetRows * kSlotHeight + 1;

  // The page as the reader builds it: 5:6:5 pixels, 0 where nothing is.
  std::vector<uint16_t> page(size_t(kPageWidth) * pageHeight, 0);
  Image16 target{uint16_t(kPageWidth), uint16_t(pageHeight), page.data()};
  const Font view = FontView(font);
  for (size_t line = 0; line < lines.size(); ++line) {
    int x = kPenColumn;
    for (char ch : lines[line]) {
      x += DrawGlyph(target, x, kPenRow + kLineRows * int(line), view, uint8_t(ch));
    }
  }

  RgbaImage small;
  small.width = kPageWidth;
  small.height = height;
  small.rgba.assign(size_t(small.width) * small.height * 4, 255);
  auto put = [&](int x, int y, Rgb c) {
    uint8_t* p = small.At(x, y);
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
  };
  auto show = [&](int x, int y, uint16_t pixel) { put(x, y, pixel == 0 ? paper : Expand565(pixel)); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < kPageWidth; ++x) put(x, y, y < pageHeight ? paper : Rgb{255, 255, 255});
  }
  for (int y = 0; y < pageHeight; ++y) {
    for (int x = 0; x < kPageWidth; ++x) show(x, y, page[size_t(y) * kPageWidth + x]);
  }

  // The sheet: cell i at column i % 16, row i / 16, code (i + 32) mod 256;
  // grid lines around, the advance marked under each cell.
  for (int i = 0; i < cells; ++i) {
    const int left = (i % kSheetColumns) * kSlotWidth;
    const int top = sheetTop + (i / kSheetColumns) * kSlotHeight;
    for (int y = 0; y <= kSlotHeight; ++y) {
      put(left, top + y, kGrid);
      put(left + kSlotWidth, top + y, kGrid);
    }
    for (int x = 0; x <= kSlotWidth; ++x) {
      put(left + x, top, kGrid);
      put(left + x, top + kSlotHeight, kGrid);
    }
    for (int y = 0; y < kSlotHeight - 1; ++y) {
      for (int x = 0; x < kSlotWidth - 1; ++x) put(left + 1 + x, top + 1 + y, paper);
    }
    for (int r = 0; r < GLYPH_HEIGHT; ++r) {
      for (int c = 0; c < GLYPH_WIDTH; ++c) show(left + 1 + c, top + 1 + r, *CellPixel(font.glyphs, i, c, r));
    }
    const int advance = std::min<int>(font.widths[size_t(i)], kSlotWidth - 1);
    for (int x = 0; x < advance; ++x) put(left + 1 + x, top + 1 + GLYPH_HEIGHT + 1, kAdvance);
  }

  RgbaImage big;
  big.width = small.width * scale;
  big.height = small.height * scale;
  big.rgba.resize(size_t(big.width) * big.height * 4);
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) {
      const uint8_t* s = small.At(x / scale, y / scale);
      std::copy(s, s + 4, big.At(x, y));
    }
  }
  return big;
}

}  // namespace vetra::convert
