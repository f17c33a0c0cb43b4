#include <gtest/gtest.h>

#include <string>

#include "convert/convert_error.h"
#include "convert/screen_source.h"
#include "machine/text_screen.h"

namespace {

uint8_t Char(const TextScreen& s, int row, int column) { return s[(row * 80 + column) * 2]; }
uint8_t Attr(const TextScreen& s, int row, int column) { return s[(row * 80 + column) * 2 + 1]; }

// The screen's text as the terminal shows it, one line.
std::string Line(const TextScreen& s, int row) {
  const std::string all = RenderTextScreen(s.data(), false);
  size_t start = 0;
  for (int r = 0; r < row; ++r) start = all.find('\n', start) + 1;
  return all.substr(start, all.find('\n', start) - start);
}

}  // namespace

TEST(Screen, MarkupGivesTheCellsItDescribes) {
  const std::string source =
      "{fg=yellow bg=blue}Vetra{reset} ends. Caf\xC3\xA9 \xE2\x96\x88{{x}\n"
      "{4F}alarm{1e blink} ok\n"
      "\tTab\n";
  const TextScreen s = BuildScreenFromMarkup(source, "end.txt", 0x07);
  EXPECT_EQ(Line(s, 0), "Vetra ends. Café █{x}");
  EXPECT_EQ(Attr(s, 0, 0), 0x1E);
  EXPECT_EQ(Attr(s, 0, 4), 0x1E);
  EXPECT_EQ(Attr(s, 0, 5), 0x07);
  EXPECT_EQ(Char(s, 0, 15), 0x82);  // é in CP437
  EXPECT_EQ(Char(s, 0, 17), 0xDB);  // █
  EXPECT_EQ(Char(s, 0, 18), '{');
  // The rest of a line takes the colours the line ends with.
  EXPECT_EQ(Attr(s, 0, 79), 0x07);
  EXPECT_EQ(Attr(s, 1, 0), 0x4F);
  EXPECT_EQ(Attr(s, 1, 5), 0x9E);
  EXPECT_EQ(Attr(s, 1, 79), 0x9E);
  EXPECT_EQ(Line(s, 2), "        Tab");
  // Lines after the last are blank, in the colours the text ends with.
  EXPECT_EQ(Char(s, 24, 0), ' ');
  EXPECT_EQ(Attr(s, 24, 79), 0x9E);
}

TEST(Screen, MarkupDefaultAttributeAndFullSize) {
  std::string source;
  for (int row = 0; row < 25; ++row) source += std::string(80, char('A' + row % 26)) + "\r\n";
  const TextScreen s = BuildScreenFromMarkup(source, "full.txt", 0x1F);
  EXPECT_EQ(Char(s, 24, 79), 'A' + 24);
  EXPECT_EQ(Attr(s, 12, 40), 0x1F);
}

TEST(Screen, MarkupErrorsNameLineAndColumn) {
  struct Case {
    std::string source;
    std::string message;
  };
  const Case cases[] = {
      {"ok\nsnow \xE2\x98\x83 here\n", "end.txt:2:6: '\xE2\x98\x83' (U+2603) is not in code page 437"},
      {std::string(81, 'x'), "end.txt:1:81: the line is wider than 80 columns"},
      {std::string(26, '\n') + "x", "end.txt:26: the screen has only 25 lines"},
      {"a{fg=pink}b", "end.txt:1:2: unknown colour 'pink' (a number from 0 to 15, or a name such as lightblue)"},
      {"{fg=4294967297}", "end.txt:1:1: unknown colour '4294967297' (a number from 0 to 15, or a name such as lightblue)"},
      {"\n\nab{fg=red", "end.txt:3:3: '{' without its '}'"},
      {"{bg=yellow}", "end.txt:1:1: a background is one of the colours 0 to 7"},
      {"{bold}", "end.txt:1:1: unknown markup 'bold'"},
      {"{}", "end.txt:1:1: empty markup"},
      {"ab\xC3(", "end.txt:1:3: not UTF-8 text"},
      {"a\x01", "end.txt:1:2: control character in the text"},
      // What is quoted from the source is shown escaped: the message stays one line.
      {"{fg=\tred}", "end.txt:1:1: unknown colour '\\x09red' (a number from 0 to 15, or a name such as lightblue)"},
      {"{\x1B[2J}", "end.txt:1:1: unknown markup '\\x1B[2J'"},
      {"a\xC2\x85", "end.txt:1:2: '\\xC2\\x85' (U+0085) is not in code page 437"},
  };
  for (const Case& c : cases) {
    try {
      BuildScreenFromMarkup(c.source, "end.txt");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const CToolError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(Screen, AnsiArtGivesTheCellsItDraws) {
  std::string art =
      "\x1b[2J\x1b[1;33;44mHi\x1b[0m \x82\r\n"  // bright yellow on blue, é
      "\x1b[5Cx\x1b[3;10Hy\x1b[31;5mz\x1b[A\x1b[2Dw\r\n";
  art += "\x1b[25;1H" + std::string(80, '-') + "\r\n";  // a full last line and a line end
  art += "\x1a" "SAUCE00 ignored";
  const TextScreen s = BuildScreenFromAnsi(art);
  EXPECT_EQ(Line(s, 0), "Hi é");
  EXPECT_EQ(Attr(s, 0, 0), 0x1E);
  EXPECT_EQ(Attr(s, 0, 2), 0x07);
  EXPECT_EQ(Char(s, 1, 5), 'x');
  EXPECT_EQ(Char(s, 2, 9), 'y');
  EXPECT_EQ(Char(s, 2, 10), 'z');
  EXPECT_EQ(Attr(s, 2, 10), 0x84);  // red, blinking
  EXPECT_EQ(Char(s, 1, 9), 'w');
  // The 80-column line with its line end stays on the last row: no scroll.
  EXPECT_EQ(Char(s, 24, 79), '-');
  EXPECT_EQ(Line(s, 0), "Hi é");
}

TEST(Screen, AnsiArtWrapsAndScrolls) {
  // 90 characters wrap after column 80; 30 lines leave the last 25.
  std::string art = std::string(90, 'a') + "\r\n";
  for (int i = 0; i < 29; ++i) art += "line " + std::to_string(i) + "\r\n";
  const TextScreen s = BuildScreenFromAnsi(art);
  EXPECT_EQ(Line(s, 24), "line 28");
  EXPECT_EQ(Line(s, 0), "line 4");

  const TextScreen wrapped = BuildScreenFromAnsi(std::string(90, 'a') + "\r\nb");
  EXPECT_EQ(Line(wrapped, 1), std::string(10, 'a'));
  EXPECT_EQ(Line(wrapped, 2), "b");
}

// Bytes that end in the middle of a sequence, or sequences of nonsense,
// leave a screen and never read past the input.
TEST(Screen, AnsiArtSurvivesBrokenSequences) {
  for (const std::string& art :
       {std::string("\x1b"), std::string("\x1b["), std::string("\x1b[99999999;;;m\x1b[?7h"),
        std::string("\x1b[38;5"), std::string("\x1b[200;200Hx\x1b[99Ay\x1b[99Dz")}) {
    const TextScreen s = BuildScreenFromAnsi(art);
    EXPECT_EQ(s.size(), 4000u);
  }
  const TextScreen corner = BuildScreenFromAnsi("\x1b[200;200Hx\x1b[99Ay\x1b[99Dz");
  EXPECT_EQ(Char(corner, 24, 79), 'x');
}
