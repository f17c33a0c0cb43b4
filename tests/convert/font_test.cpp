#include <gtest/gtest.h>

#include <sstream>

#include "convert/bitmap_font.h"
#include "convert/commands.h"
#include "convert/convert_error.h"
#include "files/safe_read.h"
#include "convert/font_cells.h"
#include "convert/freetype_font.h"
#include "page/font.h"
#include "support/headless.h"

namespace {

const std::string kSans = std::string(VETRA_DEJAVU_DIR) + "/DejaVuSans.ttf";

FontFiles Build(const std::string& path, CodePage page, int cells = FONT_TEXT_GLYPHS) {
  FontRenderOptions options;
  options.codePage = page;
  FontColours colours;
  colours.inkTop = colours.inkBottom = Rgb{20, 20, 20};
  colours.paper = Rgb{230, 220, 200};
  return BuildFontFiles(RenderFreeTypeFont(path, options).shapes, colours, cells);
}

// The cell of `code` as the reader draws it: DrawGlyph into a blank picture.
std::vector<uint16_t> Drawn(const FontFiles& files, uint8_t code, int* advance = nullptr) {
  std::vector<uint16_t> pixels(GLYPH_WIDTH * GLYPH_HEIGHT, 0);
  Image16 target{GLYPH_WIDTH, GLYPH_HEIGHT, pixels.data()};
  const int a = DrawGlyph(target, 0, 0, FontView(files), code);
  if (advance != nullptr) *advance = a;
  return pixels;
}

int InkColumns(const std::vector<uint16_t>& cell) {
  int right = 0;
  for (int y = 0; y < GLYPH_HEIGHT; ++y) {
    for (int x = 0; x < GLYPH_WIDTH; ++x) {
      if (cell[size_t(y) * GLYPH_WIDTH + x] != 0) right = std::max(right, x + 1);
    }
  }
  return right;
}

}  // namespace

// Built from DejaVu Sans through the command: the pair has the reader's sizes,
// space is blank, wide letters advance further than narrow ones, and every
// glyph's ink lies inside its advance (the next cell would cover the rest).
TEST(Font, DejaVuBuildFitsTheCells) {
  TempDir dir;
  FontCommand command;
  command.input = kSans;
  command.output = (dir.Path() / "font1").string();
  command.paper = "#e6dcc8";
  std::ostringstream report;
  RunFontCommand(command, report);
  FontFiles files{ReadFileBytes(command.output + ".tdf"), ReadFileBytes(command.output + ".tds")};
  ASSERT_EQ(files.glyphs.size(), 58240u);
  ASSERT_EQ(files.widths.size(), 224u);

  int space = 0;
  EXPECT_EQ(InkColumns(Drawn(files, ' ', &space)), 0);
  EXPECT_GE(space, 3);
  EXPECT_LE(space, 5);

  int w = 0, i = 0;
  Drawn(files, 'W', &w);
  Drawn(files, 'i', &i);
  EXPECT_GT(w, i + 3);

  for (int code = 33; code < 256; ++code) {
    int advance = 0;
    const std::vector<uint16_t> cell = Drawn(files, uint8_t(code), &advance);
    if (code == 0xFF) continue;  // the no-break space: blank like space
    EXPECT_GE(advance, 1) << code;
    EXPECT_GT(InkColumns(cell), 0) << code;
    EXPECT_LE(InkColumns(cell), advance) << "ink past the advance of code " << code;
  }
}

// Byte code c draws the character that c means in the font's code page:
// é is 0xE9 in Latin-1 and 0x82 in CP437, and both draw the same cell,
// one that differs from a plain e.
TEST(Font, CodePageDecidesWhichCharacterACodeDraws) {
  const FontFiles latin1 = Build(kSans, CodePage::LATIN1);
  const FontFiles cp437 = Build(kSans, CodePage::CP437);
  EXPECT_EQ(Drawn(latin1, 0xE9), Drawn(cp437, 0x82));
  EXPECT_NE(Drawn(latin1, 0xE9), Drawn(latin1, 'e'));
  EXPECT_NE(Drawn(cp437, 0xE9), Drawn(latin1, 0xE9));  // Θ in CP437
  EXPECT_EQ(Drawn(latin1, 'A'), Drawn(cp437, 'A'));
  // Latin-1 has no characters at 0x80..0x9F: blank cells.
  EXPECT_EQ(InkColumns(Drawn(latin1, 0x85)), 0);
  EXPECT_GT(InkColumns(Drawn(cp437, 0x85)), 0);  // à

  // With all 256 cells, codes 0..31 follow: the PC's symbols for CP437,
  // nothing for Latin-1.
  const FontFiles cp437All = Build(kSans, CodePage::CP437, FONT_ALL_GLYPHS);
  const FontFiles latin1All = Build(kSans, CodePage::LATIN1, FONT_ALL_GLYPHS);
  ASSERT_EQ(cp437All.glyphs.size(), 256u * 260);
  EXPECT_GT(InkColumns(Drawn(cp437All, 0x03)), 0);  // ♥
  EXPECT_EQ(InkColumns(Drawn(latin1All, 0x03)), 0);
  EXPECT_EQ(Drawn(cp437All, 'x'), Drawn(cp437, 'x'));
}

// Line characters fill the cell so that they join: a horizontal line runs
// across all ten columns and a vertical one down all thirteen rows.
TEST(Font, BoxCharactersJoin) {
  const FontFiles cp437 = Build(kSans, CodePage::CP437);
  int advance = 0;
  const std::vector<uint16_t> across = Drawn(cp437, 0xC4, &advance);  // ─
  EXPECT_EQ(advance, GLYPH_WIDTH);
  bool fullRow = false;
  for (int y = 0; y < GLYPH_HEIGHT; ++y) {
    int n = 0;
    for (int x = 0; x < GLYPH_WIDTH; ++x) n += across[size_t(y) * GLYPH_WIDTH + x] != 0;
    fullRow |= n == GLYPH_WIDTH;
  }
  EXPECT_TRUE(fullRow);
  const std::vector<uint16_t> down = Drawn(cp437, 0xBA);  // ║: two full columns
  int fullColumns = 0;
  for (int x = 0; x < GLYPH_WIDTH; ++x) {
    int n = 0;
    for (int y = 0; y < GLYPH_HEIGHT; ++y) n += down[size_t(y) * GLYPH_WIDTH + x] != 0;
    fullColumns += n == GLYPH_HEIGHT;
  }
  EXPECT_EQ(fullColumns, 2);
}

// Colouring: full ink is the ink colour (never the key, even for black),
// edges lie between ink and paper, the background is 0 unless one is given,
// and a gradient runs from the first row to the last.
TEST(Font, ColouringOfCells) {
  GlyphShape shape;
  shape.At(0, 0) = 255;   // full ink, top row
  shape.At(1, 0) = 128;   // edge
  shape.At(2, 0) = 10;    // below the threshold
  shape.At(0, 12) = 255;  // full ink, bottom row
  FontColours colours;
  colours.inkTop = Rgb{0, 0, 0};
  colours.inkBottom = Rgb{255, 255, 255};
  colours.paper = Rgb{255, 0, 0};
  auto cell = ColourGlyph(shape, colours);
  EXPECT_EQ(cell[0], PIXEL_DARK_GREEN);
  EXPECT_NEAR(Expand565(cell[1]).r, 128, 8);  // half way from paper red to black
  EXPECT_EQ(Expand565(cell[1]).g, 0);
  EXPECT_EQ(cell[2], 0);
  EXPECT_EQ(cell[3], 0);
  EXPECT_EQ(cell[12 * GLYPH_WIDTH], 0xFFFF);

  colours.background = Rgb{0, 0, 255};
  cell = ColourGlyph(shape, colours);
  EXPECT_EQ(cell[3], 0x001F);
  EXPECT_NEAR(Expand565(cell[1]).b, 128, 8);  // edges mix towards the background
  EXPECT_EQ(Expand565(cell[1]).r, 0);
}

// A glyph sheet places each glyph by its character in the code page chosen.
TEST(Font, GlyphSheetPlacesGlyphsByCodePage) {
  const std::string sheet =
      "# two glyphs\n"
      "char é 6\n"
      "...#......\n"
      "..#.......\n"
      "..........\n"
      ".###......\n"
      "#...#.....\n"
      "#####.....\n"
      "#.........\n"
      ".###+.....\n"
      "\n\n\n\n\n"
      "code 0x20 4\n"
      "\n\n\n\n\n\n\n\n\n\n\n\n\n"
      "char U+0041\n"
      ".1.\n.9.\n\n\n\n\n\n\n\n\n\n\n\n";
  const FontShapes latin1 = ParseGlyphSheet(sheet, "t.glyphs", CodePage::LATIN1);
  const FontShapes cp437 = ParseGlyphSheet(sheet, "t.glyphs", CodePage::CP437);
  EXPECT_EQ(latin1[0xE9].advance, 6);
  EXPECT_EQ(latin1[0xE9].At(3, 0), 255);
  EXPECT_EQ(latin1[0xE9].At(4, 7), 128);
  EXPECT_EQ(cp437[0x82].coverage, latin1[0xE9].coverage);
  EXPECT_EQ(latin1[' '].advance, 4);
  EXPECT_EQ(latin1['A'].advance, 3);  // ink and a column of space
  EXPECT_EQ(latin1['A'].At(1, 1), 229);
  EXPECT_EQ(latin1['B'].advance, 0);  // not drawn
}

TEST(Font, GlyphSheetErrorsNameTheLine) {
  const std::string rows12 = std::string(12, '\n');
  struct Case {
    std::string sheet;
    std::string message;
  };
  const Case cases[] = {
      {"glyph A\n", "s.glyphs:1: expected a glyph header"},
      {"\nchar A 5\n" + rows12, "s.glyphs:14: the glyph of line 2 has only 12 of its 13 rows"},
      {"char A 5\n..x\n" + rows12, "s.glyphs:2:3: 'x' is not a pixel"},
      {"char A 5\n...........\n" + rows12, "s.glyphs:2:11: a row is at most 10 pixels wide"},
      {"char ☃ 5\n" + rows12 + "\n", "s.glyphs:1: U+2603 is not in code page latin1"},
      {"code 65 5\n" + rows12 + "\nchar A 5\n" + rows12 + "\n", "s.glyphs:15: code 65 was drawn already at line 1"},
      {"char A\n" + rows12 + "\n", "s.glyphs:1: a blank glyph needs an advance"},
      {"code 300 1\n", "s.glyphs:1: code must be 0 to 255"},
  };
  for (const Case& c : cases) {
    try {
      ParseGlyphSheet(c.sheet, "s.glyphs", CodePage::LATIN1);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const CToolError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
}

TEST(Font, UnreadableFontNamesTheFile) {
  TempDir dir;
  dir.Write("bad.ttf", std::string_view("not a font at all"));
  FontCommand command;
  command.input = (dir.Path() / "bad.ttf").string();
  command.output = (dir.Path() / "bad").string();
  std::ostringstream report;
  try {
    RunFontCommand(command, report);
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), command.input + ": not a font that FreeType can read");
  }
}
