/*
 * Draws a built font so it can be checked by eye. DrawGlyph draws the sample lines into a 5:6:5
 * page buffer, laid out the way the reader lays out page text. That page, a grid of every cell
 * read back through CellPixel, and a mark for each cell's advance are then painted into an RGBA
 * image. The image is finally enlarged by repeating pixels. EncodeSample turns UTF-8 sample text
 * into the byte codes those lines need.
 */
#include "convert/font_preview.h"

#include <algorithm>

#include "format/utf8.h"
#include "page/page.h"

namespace {

// The page view's layout.
constexpr int PREVIEW_WIDTH = PAGE_WIDTH;
constexpr int PEN_COLUMN = PAGE_TEXT_LEFT;
constexpr int PEN_ROW = PAGE_TEXT_TOP;
constexpr int LINE_ROWS = PAGE_LINE_HEIGHT;
constexpr int SHEET_COLUMNS = 16;
// Neighbouring slots share grid lines. The inside of a slot is 11 x 15 pixels: the 10 x 13 cell,
// one spare column, one gap row and the advance row.
constexpr int SLOT_WIDTH = GLYPH_WIDTH + 2;    // cell, grid line, advance row
constexpr int SLOT_HEIGHT = GLYPH_HEIGHT + 3;

const Rgb GRID_COLOUR{128, 128, 128};
const Rgb ADVANCE_COLOUR{220, 40, 40};

}  // namespace

std::string EncodeSample(std::string_view text, CodePage page) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const Utf8Char ch = DecodeUtf8Char(text, at);
    // Invalid UTF-8 and characters missing from the code page both give -1 and come out as '?'.
    // Nothing here advances `at`; only DecodeUtf8Char moves it forward.
    const int code = ch.valid ? CodePageCode(page, ch.code) : -1;
    out += code < 0 ? '?' : char(code);
  }
  return out;
}

RgbaImage RenderFontPreview(const FontFiles& font, Rgb paper, const std::vector<std::string>& lines,
                            int scale) {
  // The scale is held to 1..8 so the enlarged image stays bounded.
  scale = std::clamp(scale, 1, 8);
  // The cell count comes from the shorter of the two files, so the sheet reads past neither. For
  // example, 224 widths and 224 * 260 glyph bytes give 224 cells and (224 + 15) / 16 = 14 sheet
  // rows.
  const int cells = int(std::min(font.widths.size(), font.glyphs.size() / GLYPH_BYTES));
  const int sheetRows = (cells + SHEET_COLUMNS - 1) / SHEET_COLUMNS;
  // The page is a top and bottom margin of PEN_ROW each, plus one line height per sample line.
  const int pageHeight = PEN_ROW * 2 + LINE_ROWS * int(lines.size());
  // The sheet starts 4 rows below the page. The final + 1 leaves room for the bottom grid line of
  // the last slot row.
  const int sheetTop = pageHeight + 4;
  const int height = sheetTop + sheetRows * SLOT_HEIGHT + 1;

  // The page as the reader builds it: 5:6:5 pixels, 0 where nothing is.
  std::vector<uint16_t> page(size_t(PREVIEW_WIDTH) * pageHeight, 0);
  Image16 target{uint16_t(PREVIEW_WIDTH), uint16_t(pageHeight), page.data()};
  const Font view = FontView(font);
  for (size_t line = 0; line < lines.size(); ++line) {
    int x = PEN_COLUMN;
    for (char ch : lines[line]) {
      // DrawGlyph's result is the glyph's advance, and the pen moves on by it.
      x += DrawGlyph(target, x, PEN_ROW + LINE_ROWS * int(line), view, uint8_t(ch));
    }
  }

  RgbaImage small;
  small.width = PREVIEW_WIDTH;
  small.height = height;
  small.rgba.assign(size_t(small.width) * small.height * 4, 255);
  auto put = [&](int x, int y, Rgb c) {
    uint8_t* p = small.At(x, y);
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
  };
  // A 0 pixel is where nothing was drawn, so it shows the paper, just as an empty reader cell
  // would.
  auto show = [&](int x, int y, uint16_t pixel) { put(x, y, pixel == 0 ? paper : Expand565(pixel)); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < PREVIEW_WIDTH; ++x) put(x, y, y < pageHeight ? paper : Rgb{255, 255, 255});
  }
  for (int y = 0; y < pageHeight; ++y) {
    for (int x = 0; x < PREVIEW_WIDTH; ++x) show(x, y, page[size_t(y) * PREVIEW_WIDTH + x]);
  }

  // The sheet: cell i at column i % 16, row i / 16, code (i + 32) mod 256;
  // grid lines around, the advance marked under each cell.
  for (int i = 0; i < cells; ++i) {
    const int left = (i % SHEET_COLUMNS) * SLOT_WIDTH;
    const int top = sheetTop + (i / SHEET_COLUMNS) * SLOT_HEIGHT;
    for (int y = 0; y <= SLOT_HEIGHT; ++y) {
      put(left, top + y, GRID_COLOUR);
      put(left + SLOT_WIDTH, top + y, GRID_COLOUR);
    }
    for (int x = 0; x <= SLOT_WIDTH; ++x) {
      put(left + x, top, GRID_COLOUR);
      put(left + x, top + SLOT_HEIGHT, GRID_COLOUR);
    }
    for (int y = 0; y < SLOT_HEIGHT - 1; ++y) {
      for (int x = 0; x < SLOT_WIDTH - 1; ++x) put(left + 1 + x, top + 1 + y, paper);
    }
    for (int r = 0; r < GLYPH_HEIGHT; ++r) {
      // Because i < cells, and cells was limited by the glyph file's length, every cell read here
      // lies inside that file.
      for (int c = 0; c < GLYPH_WIDTH; ++c) show(left + 1 + c, top + 1 + r, *CellPixel(font.glyphs, i, c, r));
    }
    // The advance mark is capped at the slot's 11 inner columns, so a wide advance does not paint
    // over the next slot's grid line.
    const int advance = std::min<int>(font.widths[size_t(i)], SLOT_WIDTH - 1);
    for (int x = 0; x < advance; ++x) put(left + 1 + x, top + 1 + GLYPH_HEIGHT + 1, ADVANCE_COLOUR);
  }

  RgbaImage big;
  big.width = small.width * scale;
  big.height = small.height * scale;
  big.rgba.resize(size_t(big.width) * big.height * 4);
  // Nearest-neighbour enlargement: big pixel (x, y) copies small pixel (x / scale, y / scale).
  // With scale 3, for example, (7, 4) copies (2, 1).
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) {
      const uint8_t* s = small.At(x / scale, y / scale);
      std::copy(s, s + 4, big.At(x, y));
    }
  }
  return big;
}
