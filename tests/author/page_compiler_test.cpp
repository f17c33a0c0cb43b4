// The page compiler: its pages drawn by the page view itself, its links hit
// by the panel's strict test exactly on the words they wrap, and its
// refusals with their source lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/panel.h"
#include "author/page_compiler.h"
#include "support/page_view_fixture.h"

namespace {

// Each font's cells are filled with one colour of its own, so that the page
// image tells which font drew each pixel.
uint16_t FontColour(int font) { return uint16_t(0x1111 * font); }

std::vector<uint8_t> SolidGlyphs(int font) {
  std::vector<uint8_t> out;
  for (int i = 0; i < 256 * GLYPH_WIDTH * GLYPH_HEIGHT; ++i) {
    out.push_back(uint8_t(FontColour(font)));
    out.push_back(uint8_t(FontColour(font) >> 8));
  }
  return out;
}

// Advances: most glyphs 7 (their cells overlap), 'm' and 'w' 12 (a gap
// after them), spaces 4 in fonts 1, 3 and 5, 5 in font 2, 6 in font 4.
std::vector<uint8_t> Widths(int font) {
  std::vector<uint8_t> w(224, 7);
  w[GlyphIndex('m')] = 12;
  w[GlyphIndex('w')] = 12;
  w[GlyphIndex('i')] = 3;
  w[0] = font == 2 ? 5 : font == 4 ? 6 : 4;
  return w;
}

CFontSet TestFonts() {
  CFontSet fonts;
  for (int f = 1; f <= FONT_COUNT; ++f) fonts.SetWidths(f, Widths(f));
  return fonts;
}

PageResult Compile(std::string_view source, CodePage codePage = CodePage::LATIN1, bool flow = false) {
  static const CFontSet fonts = TestFonts();
  PageOptions options;
  options.fonts = &fonts;
  options.codePage = codePage;
  options.flow = flow;
  options.selfName = "test.tda";
  options.pictureSize = [](const std::string& name, int& w, int& h) {
    if (name != "pic.btm") return false;
    w = 100;
    h = 50;
    return true;
  };
  return CompilePage(source, options);
}

class CompiledPage : public PageViewFixture {
 protected:
  void SetUp() override {
    PageViewFixture::SetUp();
    WriteFonts(SolidGlyphs, Widths);
    ASSERT_EQ(store.Open(nullptr), 1);
    view.LoadFonts(&store);
  }

  void Show(std::string_view source, int page = 1) {
    PageResult r = Compile(source);
    for (const Diagnostic& d : r.errors) ADD_FAILURE() << FormatDiagnostic("test", d);
    Write("test.tda", WriteTda(r.file));
    m->Run([&] {
      view.LoadPage("test.tda", page, 0);
      return 0;
    });
  }

  uint16_t At(int x, int y) const { return view.pageImage->pixels[y * PAGE_WIDTH + x]; }

  // The box of the pixels that font `font` drew on text line `line`.
  struct Box {
    int left, top, right, bottom;
  };
  std::optional<Box> FontBox(int font, int line, int fromX = 0) const {
    int top = PAGE_TEXT_TOP + PAGE_LINE_HEIGHT * line;
    std::optional<Box> box;
    for (int x = fromX; x < PAGE_WIDTH; ++x) {
      if (At(x, top) != FontColour(font)) {
        if (box) break;  // the first run only
        continue;
      }
      if (!box) box = Box{x, top + PAGE_ROW_OFFSET * 0, x, top + GLYPH_HEIGHT - 1};
      box->right = x;
    }
    return box;
  }

  // The link's word: its first and last pixel hit link `index`, the pixels
  // just outside it on each side do not. The probes lie on the page, below
  // the panel's buttons, so the panel's hit test answers with links only.
  void ExpectLinkCovers(const Box& b, int index) {
    const int dy = PAGE_SCREEN_TOP;  // page image rows to screen rows
    EXPECT_EQ(HitTest(view, b.left, b.top + dy), index);
    EXPECT_EQ(HitTest(view, b.right, b.bottom + dy), index);
    EXPECT_EQ(HitTest(view, b.right, b.top + dy), index);
    EXPECT_EQ(HitTest(view, b.left, b.bottom + dy), index);
    EXPECT_NE(HitTest(view, b.left - 1, b.top + dy), index);
    EXPECT_NE(HitTest(view, b.right + 1, b.bottom + dy), index);
    EXPECT_NE(HitTest(view, b.left, b.top - 1 + dy), index);
    EXPECT_NE(HitTest(view, b.right, b.bottom + 1 + dy), index);
  }
};

TEST_F(CompiledPage, LinksCoverTheWordsTheyWrapAndNothingMore) {
  Show("@title Links\n"
       "Go [back](main.tda), or [there](other.tda#4) [next](#2)\\\n"
       "[mw](silence)\n"
       "@page\n"
       "@heading [Tune](music2.xm)\n");
  EXPECT_STREQ(view.GetTitle(), "Links");
  // Line 0: "Go back, or there next": three links of font 3 between body text.
  std::optional<Box> home = FontBox(3, 0);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->left, 8 + 7 + 7 + 4);        // after "Go "
  EXPECT_EQ(At(home->right + 1, home->top), FontColour(1));  // the comma follows at once
  ExpectLinkCovers(*home, 0);
  std::optional<Box> there = FontBox(3, 0, home->right + 1);
  ASSERT_TRUE(there);
  // "there next" is two links with a body space between them.
  EXPECT_EQ(there->right - there->left + 1, 5 * 7);
  ExpectLinkCovers(*there, 1);
  std::optional<Box> now = FontBox(3, 0, there->right + 1);
  ASSERT_TRUE(now);
  ExpectLinkCovers(*now, 2);
  // Line 1: "mw" alone: the 12-pixel advance of 'm' leaves a gap inside the
  // word, and the last cell shows whole.
  std::optional<Box> mw = FontBox(3, 1);
  ASSERT_TRUE(mw);
  Box whole{mw->left, mw->top, mw->left + 12 + 9, mw->bottom};
  ExpectLinkCovers(whole, 3);

  EXPECT_EQ(view.links[0].page, 1);
  EXPECT_STREQ(view.links[0].name, "main.tda");
  EXPECT_EQ(view.links[1].page, 4);
  EXPECT_STREQ(view.links[1].name, "other.tda");
  EXPECT_EQ(view.links[2].page, 2);
  EXPECT_STREQ(view.links[2].name, "test.tda");
  EXPECT_EQ(view.links[3].page, 0);
  EXPECT_STREQ(view.links[3].name, "silence");
  EXPECT_EQ(view.links[4].left, 0);  // blank

  m->Run([&] {
    view.NextPage();
    return 0;
  });
  // A centred heading link in font 2 (heading) style: the link font wins.
  std::optional<Box> tune = FontBox(3, 0);
  ASSERT_TRUE(tune);
  EXPECT_NEAR((tune->left + tune->right) / 2, 320, 6);
  ExpectLinkCovers(Box{tune->left, tune->top, tune->left + 3 * 7 + 9, tune->bottom}, 0);
  EXPECT_STREQ(view.links[0].name, "music2.xm");
  EXPECT_EQ(view.links[0].page, 0);
}

TEST_F(CompiledPage, AWrappedLinkHasOneRectangleOnEachLine) {
  // 100 pixels of text area: "aaaa aaaa [bbbb cccc](x.tda) dd" wraps inside the link.
  Show("@margin 0 524\naaaa aaaa [bbbb cccc](x.tda) dd\n");
  std::optional<Box> first = FontBox(3, 0);
  std::optional<Box> second = FontBox(3, 1);
  ASSERT_TRUE(first && second);
  ExpectLinkCovers(*first, 0);
  EXPECT_EQ(second->left, 8);
  ExpectLinkCovers(*second, 1);
  EXPECT_STREQ(view.links[1].name, "x.tda");
  EXPECT_EQ(second->right, 8 + 4 * 7 - 1);  // "cccc", then a body space and "dd"
  EXPECT_EQ(At(second->right + 1, second->top), FontColour(1));
}

TEST_F(CompiledPage, MarginsListsTabsAndCodeLineUp) {
  Show("@margin 100 0\n"
       "- item text\n"
       "@margin\n"
       "@tabs 60\n"
       "F1\tmusic\n"
       "@code\n"
       "  x\n"
       "@end\n"
       "@picture pic.btm 300 line 2 transparent\n");
  // The list item starts at the margin (spaces reach it exactly: 100 = 25 x 4).
  EXPECT_EQ(At(108, PAGE_TEXT_TOP), FontColour(1));
  EXPECT_NE(At(107, PAGE_TEXT_TOP), FontColour(1));
  // "F1" then the tab stop 60 pixels into the text area.
  int row = PAGE_TEXT_TOP + PAGE_LINE_HEIGHT;
  EXPECT_EQ(At(8 + 60, row), FontColour(1));
  // Code keeps its two leading spaces (font 4, 6 pixels each).
  row += PAGE_LINE_HEIGHT;
  EXPECT_EQ(At(8, row), FontColour(4));
  EXPECT_EQ(At(8 + 12, row), FontColour(4));
  PageResult r = Compile("@picture pic.btm 300 line 2 transparent\n");
  ASSERT_EQ(r.file.pages[0].pictures.size(), 1u);
  EXPECT_EQ(r.file.pages[0].pictures[0].y, 18 + 35);
  EXPECT_EQ(r.file.pages[0].pictures[0].transparency, 1);
}

TEST(PageCompiler, RefusesWhatTheReaderCannotShowWithTheLine) {
  std::string lines25;
  for (int i = 0; i < 25; ++i) lines25 += "line\n\n";
  std::string links41;
  for (int i = 0; i < 41; ++i) links41 += "[a](x.tda)\n";
  std::string pages1000;
  for (int i = 0; i < 1000; ++i) pages1000 += "@page\n";
  struct Case {
    std::string source;
    CodePage codePage;
    int line;
    std::string message;
  } cases[] = {
      {"@title Ok\n" + lines25, CodePage::LATIN1, 26, "49 lines, 25 more than the 24 a page shows"},
      {"text\n@code\n" + std::string(90, 'x') + "\n@end\n", CodePage::LATIN1, 3, "column"},
      {links41, CodePage::LATIN1, 41, "more than 40 links"},
      {pages1000, CodePage::LATIN1, 1000, "999 pages"},
      {"\n@title " + std::string(60, 'x') + "\n", CodePage::LATIN1, 2, "410"},
      {"a\nb [c](averylongname.tda)\n", CodePage::LATIN1, 2, "longer than 12"},
      {"@picture averylongname.btm 0 0\n", CodePage::LATIN1, 1, "longer than 12"},
      {"@picture pic.btm 560 10\n", CodePage::LATIN1, 1, "reaches past the page"},
      {"ok\nan em dash \xE2\x80\x94 here\n", CodePage::LATIN1, 2, "has no U+2014"},
      {"ok\n\nna\xC3\xAFve \xC3\xBF\n", CodePage::LATIN1, 3, "byte FF"},
      {"a heart \xE2\x99\xA5\n", CodePage::CP437, 1, "byte 03"},
      {"see [page 3](#3)\n@page\n", CodePage::LATIN1, 1, "no page 3"},
      {"see [it](#nowhere)\n", CodePage::LATIN1, 1, "no page is named"},
      {"some *emphasis\nnever closed\n", CodePage::LATIN1, 1, "not closed"},
      {"@code\nx\n", CodePage::LATIN1, 1, "not closed"},
      {"a\n@frobnicate\n", CodePage::LATIN1, 2, "unknown directive"},
      {"{shout loud}\n", CodePage::LATIN1, 1, "unknown style"},
      {"ok\nbad \xC3( byte\n", CodePage::LATIN1, 2, "not valid UTF-8"},
      {"ok\n\nwritten \xEF\xBF\xBD\n", CodePage::LATIN1, 3, "has no U+FFFD"},
  };
  for (const Case& c : cases) {
    PageResult r = Compile(c.source, c.codePage);
    ASSERT_FALSE(r.errors.empty()) << c.message;
    EXPECT_EQ(r.errors.front().line, c.line) << c.message << ": " << r.errors.front().message;
    EXPECT_NE(r.errors.front().message.find(c.message), std::string::npos) << r.errors.front().message;
  }
}

// What a hostile author may write: numbers past every range, structures
// past every limit, markup that would take quadratic time. Each gives one
// clear error with its line, and the compiler stops reading where nothing
// after could be used.
TEST(PageCompiler, RefusesHostileSourcesWithOneClearErrorAndItsLine) {
  auto repeat = [](std::string_view what, size_t times) {
    std::string out;
    out.reserve(what.size() * times);
    for (size_t i = 0; i < times; ++i) out += what;
    return out;
  };
  std::string manyLinks;  // 40 links a page: the 39,961st is one too many
  for (int page = 0; page < MAX_PAGES; ++page) manyLinks += "@page\n" + repeat("[a](x.tda)\n", PAGE_LINK_COUNT);
  manyLinks += "[a](x.tda)\n";
  std::string tooLarge = repeat(std::string(1023, 'x') + "\n", PAGE_SOURCE_MAX_BYTES / 1024) + "x";
  struct Case {
    std::string source;
    int line;
    std::string message;
    size_t errors = 1;
    bool flow = false;
  } cases[] = {
      {"@tabs 2147483647\na\tb\n", 1, "@tabs: a stop wants a whole number from 1 to 624, not '2147483647'"},
      {"@tabs 10 5\n", 1, "@tabs takes tab stops in pixels, rising from left to right"},
      {"@tabs" + repeat(" 1", MAX_TAB_STOPS + 1) + "\n", 1, "@tabs takes at most 64 tab stops"},
      {"\n@margin 2147483647 1\n", 2, "@margin's left margin wants a whole number from 0 to 584, not '2147483647'"},
      {"@margin 1 -2147483648\n", 1, "@margin's right margin wants a whole number from 0 to 584, not '-2147483648'"},
      {"@margin 300 300\n", 1, "@margin: the margins add up to 600 pixels; at most 584, which leaves 40 for text"},
      {"@picture pic.btm 2147483600 0\n", 1, "@picture's column wants a whole number from 0 to 639, not '2147483600'"},
      {"@picture pic.btm 0 line 2147483647\n", 1, "@picture's line wants a whole number from 1 to 24, not '2147483647'"},
      {"@picture pic.btm 0 " + std::string(30, '9') + "\n", 1,
       "@picture's row wants a whole number from 0 to 319, not '" + std::string(24, '9') + "...'"},
      {"@picture pic.btm 0 line 24\n", 1, "the picture pic.btm (100 x 50) at 0, 304 reaches past the page (640 x 320)"},
      {repeat("@picture pic.btm 0 0\n", MAX_PAGE_PICTURES + 1), 41, "page 1 has more than 40 pictures"},
      {"@space 4294967297\n", 1, "@space wants a whole number from 1 to 24, not '4294967297'"},
      {"@style shout 4294967297\n", 1, "@style takes a name and a font number, 1 to 5"},
      {[&] {
         std::string s;
         for (int i = 0; i <= MAX_STYLES; ++i) s += "@style s" + std::to_string(i) + " 2\n";
         return s;
       }(),
       65, "a file names at most 64 styles with @style"},
      {"see [it](#99999999999)\n", 1, "page 99999999999 does not exist: pages are numbered 1 to 999"},
      // 200 KB of '{' on one line: each '{' once, not the line again for each.
      {repeat("{", 200000) + "\n", 1, "a style span is written {style text}"},
      {repeat("{heading ", MAX_STYLE_DEPTH + 1) + "x" + repeat("}", MAX_STYLE_DEPTH + 1) + "\n", 1,
       "style spans nest more than 16 deep"},
      {"a\n" + repeat("\t", 100000) + "x\n", 2,
       "the line reaches column " + std::to_string(PAGE_TEXT_LEFT + FAR_PAST_PAGE + GLYPH_WIDTH - 1) +
           "; the page ends at column 639"},
      {std::string(500000, 'x') + "\n", 1, "the line holds more than 1024 characters; the page ends at column 639"},
      {"@code\n" + std::string(500000, 'x') + "\n@end\n", 2,
       "the line holds more than 1024 characters; the page ends at column 639"},
      {repeat("line\n\n", 100000), 25, "the page has 199999 lines, 199975 more than the 24 a page shows (line 25 "
                                         "starts here); shorten it or start a new page with @page"},
      {repeat("a\\\n", MAX_PAGES * MAX_LINES + 500), MAX_PAGES * MAX_LINES + 1,
       "the text runs past page 999; a page file holds at most 999 pages", 1, true},
      {manyLinks, MAX_PAGES * (PAGE_LINK_COUNT + 1) + 1,
       "more than 39960 links: a page file holds 999 pages of 40 links"},
      {repeat("\xC3\xBF\n", 100), MAX_ERRORS + 1, "more than 50 errors; the rest of the source is not read",
       MAX_ERRORS + 1},
      {tooLarge, int(PAGE_SOURCE_MAX_BYTES / 1024) + 1,
       "the source passes " + std::to_string(PAGE_SOURCE_MAX_BYTES >> 20) +
           " MiB on this line; a page source holds at most " + std::to_string(PAGE_SOURCE_MAX_BYTES) + " bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    PageResult r = Compile(c.source, CodePage::LATIN1, c.flow);
    ASSERT_EQ(r.errors.size(), c.errors) << FormatDiagnostic("test", r.errors.front());
    EXPECT_EQ(FormatDiagnostic("test", r.errors.back()), FormatDiagnostic("test", {c.line, c.message}));
  }
}

TEST(PageCompiler, WrapsParagraphsWithinTheArea) {
  // 40 words of 5 glyphs (35 pixels) with spaces of 4: 15 words fit in 624.
  std::string words;
  for (int i = 0; i < 40; ++i) words += "abcde ";
  PageResult r = Compile(words + "\n");
  ASSERT_TRUE(r.Ok());
  std::vector<PlacedGlyph> glyphs = PlaceText(r.file.pages[0].text, TestFonts());
  int lines = 0;
  for (const PlacedGlyph& g : glyphs) {
    EXPECT_LE(g.x + g.advance, PAGE_WIDTH - PAGE_TEXT_LEFT);
    lines = std::max(lines, g.line + 1);
  }
  EXPECT_EQ(lines, 3);  // 16 + 16 + 8 words
}

}  // namespace

namespace {

// Sources of arbitrary bytes (broken UTF-8, stray markup, control bytes)
// give errors or a page file, never a crash.
TEST(PageCompiler, ArbitraryBytesGiveAnOutcome) {
  const char alphabet[] = "ab \t\\*`[](){}#@%-.12\n\n\xC3\xA9\xE2\x99\xA5\xFF\x80\x02\r";
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  for (int round = 0; round < 300; ++round) {
    std::string source;
    size_t length = next() % 400;
    for (size_t i = 0; i < length; ++i) source += alphabet[next() % (sizeof alphabet - 1)];
    if (round % 3 == 0) source = "@code\n" + source;
    if (round % 5 == 0) source = "@tabs 10 20\n@margin 300 300\n" + source;
    PageResult r = Compile(source, round % 2 ? CodePage::CP437 : CodePage::LATIN1);
    if (r.Ok()) {
      EXPECT_FALSE(WriteTda(r.file).empty());
    }
  }
}

}  // namespace

// What a message quotes of the source reaches the terminal escaped: an
// author's escape sequence cannot colour or clear it.
TEST(PageCompiler, MessagesShowTheSourcesControlCharactersEscaped) {
  PageResult r = Compile("@tit\x1B[31mle x\n{\x1B[2J words}\n", CodePage::LATIN1);
  ASSERT_EQ(r.errors.size(), 2u);
  for (const Diagnostic& d : r.errors) {
    const std::string line = FormatDiagnostic("p.txt", d);
    EXPECT_EQ(line.find('\x1B'), std::string::npos) << line;
    EXPECT_NE(line.find("\\x1B["), std::string::npos) << line;
  }
}
