// Glyph and string drawing on fonts made in memory.
#include <gtest/gtest.h>

#include "page/font.h"
#include "support/page_writer.h"

namespace {

constexpr uint16_t kPaper = 0x1234;

struct Canvas {
  COwnedImage image;
  Canvas(uint16_t w, uint16_t h) : image(w, h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.At(x, y) = kPaper;
  }
  Image16& operator*() { return *image.Get(); }
};

// Every pixel of the canvas is either the part of glyph `glyph` whose cell
// lies at (x, y), or untouched paper.
void ExpectOnlyCellAt(Canvas& canvas, int x, int y, int tag, int glyph) {
  Image16& img = *canvas;
  for (int py = 0; py < img.height; ++py) {
    for (int px = 0; px < img.width; ++px) {
      int c = px - x, r = py - y;
      bool inCell = c >= 0 && c < GLYPH_WIDTH && r >= 0 && r < GLYPH_HEIGHT;
      uint16_t want = inCell ? GlyphPixel(tag, glyph, c, r) : kPaper;
      ASSERT_EQ(canvas.image.At(px, py), want) << "pixel " << px << "," << py;
    }
  }
}

struct MemoryFont {
  std::vector<uint8_t> glyphs, widths;
  Font font;
  MemoryFont(std::vector<uint8_t> g, std::vector<uint8_t> w) : glyphs(std::move(g)), widths(std::move(w)) {
    font.glyphs = glyphs;
    font.widths = widths;
  }
};

// Advance of glyph i is i, so the result names the glyph index drawn.
MemoryFont IndexFont() {
  std::vector<uint8_t> widths(256);
  for (int i = 0; i < 256; ++i) widths[size_t(i)] = uint8_t(i);
  return MemoryFont(BuildGlyphFile(7), widths);
}

}  // namespace

TEST(DrawGlyph, CodeSelectsCellAndAdvance) {
  MemoryFont f = IndexFont();
  struct Case { uint8_t code; int glyph; } cases[] = {
      {32, 0}, {'A', 33}, {255, 223}, {31, 255}, {0, 224}, {10, 234},
  };
  for (auto [code, glyph] : cases) {
    SCOPED_TRACE(int(code));
    Canvas canvas(20, 20);
    EXPECT_EQ(DrawGlyph(*canvas, 3, 4, f.font, code), glyph);
    ExpectOnlyCellAt(canvas, 3, 4, 7, glyph);
  }
  // Glyph 223 is the cell at byte 57,980 of the file.
  EXPECT_EQ(uint16_t(f.glyphs[57980] | (f.glyphs[57981] << 8)), GlyphPixel(7, 223, 0, 0));
}

TEST(DrawGlyph, CellsPartlyOutsideAreClipped) {
  MemoryFont f = IndexFont();
  struct Case { int x, y; } cases[] = {
      {-3, -4}, {8, 9}, {-9, 5}, {5, -12}, {-10, 0}, {0, 16}, {16, 0}, {-100000, 3}, {3, 2000000000},
  };
  for (auto [x, y] : cases) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    Canvas canvas(16, 16);
    EXPECT_EQ(DrawGlyph(*canvas, x, y, f.font, 'B'), 34);
    ExpectOnlyCellAt(canvas, x, y, 7, 34);
  }
}

TEST(DrawGlyph, GlyphBeyondShortFontFilesDrawsNothing) {
  // Two whole cells and a partial third; widths for three glyphs.
  std::vector<uint8_t> glyphs = BuildGlyphFile(7, 3);
  glyphs.resize(2 * GLYPH_BYTES + 100);
  MemoryFont f(glyphs, {4, 5, 6});
  struct Case { uint8_t code; int advance; bool drawn; } cases[] = {
      {32, 4, true}, {33, 5, true}, {34, 0, false}, {35, 0, false}, {31, 0, false},
  };
  for (auto [code, advance, drawn] : cases) {
    SCOPED_TRACE(int(code));
    Canvas canvas(12, 14);
    EXPECT_EQ(DrawGlyph(*canvas, 0, 0, f.font, code), advance);
    EXPECT_EQ(canvas.image.At(0, 0), drawn ? GlyphPixel(7, code - 32, 0, 0) : kPaper);
  }
  // Width file shorter than the glyph file.
  MemoryFont narrow(BuildGlyphFile(7, 3), {4});
  Canvas canvas(12, 14);
  EXPECT_EQ(DrawGlyph(*canvas, 0, 0, narrow.font, 33), 0);
  EXPECT_EQ(canvas.image.At(0, 0), kPaper);
  // No font at all.
  EXPECT_EQ(DrawGlyph(*canvas, 0, 0, Font{}, 32), 0);
  EXPECT_EQ(canvas.image.At(0, 0), kPaper);
}

TEST(DrawString, CellsOverlapByAdvanceAndLeaveLastStripRowAlone) {
  // A is glyph 33 with advance 6, B glyph 34 with advance 10, '!' (glyph 1) advance 0.
  MemoryFont f(BuildGlyphFile(7), BuildWidthFile(10, 256, {{33, 6}, {1, 0}}));
  Canvas canvas(40, 14);
  DrawString(*canvas, f.font, "A!B");
  for (int x = 0; x < 40; ++x) {
    for (int y = 0; y < 14; ++y) {
      uint16_t want = kPaper;
      if (y < 13 && x < 6) want = GlyphPixel(7, 33, x, y);
      if (y < 13 && x >= 6 && x < 16) want = GlyphPixel(7, 34, x - 6, y);  // '!' fully covered
      ASSERT_EQ(canvas.image.At(x, y), want) << x << "," << y;
    }
  }
}

TEST(DrawString, EmptyTextLeavesTargetAndLongTextIsCutAtTheEdge) {
  MemoryFont f(BuildGlyphFile(7), BuildWidthFile(7));
  Canvas empty(20, 14);
  DrawString(*empty, f.font, "");
  ExpectOnlyCellAt(empty, 1000, 0, 7, 0);  // nothing anywhere

  // Glyphs at 0, 7, ..., 49: the eighth shows only its first column.
  Canvas strip(50, 14);
  DrawString(*strip, f.font, "12345678901234");
  EXPECT_EQ(strip.image.At(48, 0), GlyphPixel(7, '7' - 32, 6, 0));
  EXPECT_EQ(strip.image.At(49, 0), GlyphPixel(7, '8' - 32, 0, 0));
  // The text stops at its first NUL.
  Canvas cut(30, 14);
  DrawString(*cut, f.font, std::string_view("A\0B", 3));
  EXPECT_EQ(cut.image.At(7, 0), GlyphPixel(7, 33, 7, 0));
}
