// Markdown page sources: what each kind of block and span becomes on the
// page, links, long articles set over several pages, characters written
// another way, and errors with the Markdown lines they come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "author/markdown.h"
#include "files/shown.h"
#include "format/page_text.h"

namespace {

// Every width is 7 except entry 0, the space, at 4, as in the page compiler test's Widths; the
// same table serves each font.
CFontSet Fonts() {
  CFontSet fonts;
  std::vector<uint8_t> widths(224, 7);
  widths[0] = 4;
  for (int f = 1; f <= FONT_COUNT; ++f) fonts.SetWidths(f, widths);
  return fonts;
}

PageSourceResult CompileMarkdown(std::string_view source, bool markdown = true) {
  // Built once and shared by every call, since the options keep only its address.
  static const CFontSet fonts = Fonts();
  PageOptions options;
  options.fonts = &fonts;
  options.codePage = CodePage::LATIN1;
  options.selfName = "test.tda";
  // Only pic.btm is known, as 100 x 50. Any other name returns false, which the errors test
  // expects reported as not known.
  options.pictureSize = [](const std::string& name, int& w, int& h) {
    if (name != "pic.btm") return false;
    w = 100;
    h = 50;
    return true;
  };
  // With markdown false the same source is compiled as page markup.
  return CompilePageSource(source, markdown, options);
}

// A page's text with "<N>" where font N begins and a new line for each break.
std::string Shown(const TdaPage& page) {
  std::string out;
  for (size_t i = 0; i < page.text.size(); ++i) {
    const uint8_t b = page.text[i];
    bool font = false;
    // A byte equal to a font code becomes "<N>", with N counted from 1.
    for (int f = 0; f < FONT_COUNT; ++f) {
      if (b == TEXT_FONT_CODES[f]) {
        out += "<" + std::to_string(f + 1) + ">";
        font = true;
      }
    }
    if (font) continue;
    // A break becomes a newline. A skip code is dropped together with the TEXT_SKIP_BYTES bytes
    // after it, and TEXT_NOTHING is dropped. Every other byte is kept as a character.
    if (b == TEXT_BREAK) out += '\n';
    else if (b == TEXT_SKIP) i += TEXT_SKIP_BYTES;
    else if (b != TEXT_NOTHING) out += char(b);
  }
  return out;
}

// The text with its font codes left out.
std::string Plain(const TdaPage& page) {
  std::string shown = Shown(page), out;
  for (size_t i = 0; i < shown.size(); ++i) {
    // Drops any three-character run that starts with '<' and ends with '>', which covers the
    // single-digit font marks Shown writes.
    if (shown[i] == '<' && i + 2 < shown.size() && shown[i + 2] == '>') i += 2;
    else out += shown[i];
  }
  return out;
}

// Each case lists substrings of page 1's Shown text and the exact map of link targets to pages. In
// the link case other.md#2 becomes other.tda page 2, the module gets page 0, #1 becomes page 1 of
// test.tda, and a plain .tda link gets page 1.
TEST(Markdown, BlocksAndSpansBecomeTheFontsAndLinksOfThePage) {
  struct Case {
    const char* source;
    std::vector<std::string> shows;  // in Shown() of page 1
    std::map<std::string, int> links;  // target -> page
  } cases[] = {
      {"# Title\n\nHello *em* and **strong**.\n", {"<1>Hello ", "<5>em", "<2>strong"}, {}},
      {"# T\n\n- one\n- two\n\n3. three\n4. four\n", {"- one", "- two", "3. three", "4. four"}, {}},
      {"# T\n\nSay `x = 1` now\n", {"<4>x", "= 1"}, {}},
      {"# T\n\n```\nint a;\n  b();\n```\n", {"<4>int a;", "  b();"}, {}},
      {"# T\n\n## Sub\n\n### Small\n\nbody\n", {"<2>Sub", "\n\nSmall\n\n<1>body"}, {}},
      {"# T\n\n> quoted words\n", {"quoted words"}, {}},
      {"# T\n\n[next](other.md#2), [tune](music2.xm), [here](#1) and [plain](help.tda)\n",
       {"<3>next", "<3>tune"},
       {{"other.tda", 2}, {"music2.xm", 0}, {"test.tda", 1}, {"help.tda", 1}}},
      {"# T\n\n@not a directive, % not a comment\n- 12. not a number\n",
       {"@not a directive, % not a comment", "12. not a number"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    PageSourceResult r = CompileMarkdown(c.source);
    // Any error fails the case and shows its formatted line.
    for (const Diagnostic& d : r.page.errors) ADD_FAILURE() << FormatDiagnostic("md", d);
    ASSERT_FALSE(r.page.file.pages.empty());
    const std::string shown = Shown(r.page.file.pages[0]);
    for (const std::string& want : c.shows) EXPECT_NE(shown.find(want), std::string::npos) << want << " in\n" << shown;
    std::map<std::string, int> links;
    for (const TdaLink& l : r.page.file.pages[0].links) links[l.name] = l.page;
    // Equality on the whole map: an extra link target fails as much as a missing one.
    EXPECT_EQ(links, c.links);
  }
  // The title comes from the first # heading, even when an intro paragraph comes before it.
  EXPECT_EQ(CompileMarkdown("Intro\n\n# The title\n").page.file.title, "The title");
}

TEST(Markdown, ALongArticleRunsOnOverPagesAndNothingIsCut) {
  std::string source = "# Long\n\n";
  // Sixty paragraphs, each with a word "wN" between spaces that no other paragraph has, so a
  // paragraph lost or repeated across a page break can be counted.
  for (int i = 0; i < 60; ++i) source += "Paragraph w" + std::to_string(i) + " with some words to wrap.\n\n";
  source += "![a picture](pic.btm)\n\nThe end.\n";
  PageSourceResult r = CompileMarkdown(source);
  for (const Diagnostic& d : r.page.errors) ADD_FAILURE() << FormatDiagnostic("md", d);
  const auto& pages = r.page.file.pages;
  ASSERT_GE(pages.size(), 5u);
  std::string all;
  for (size_t p = 0; p < pages.size(); ++p) {
    // Pages are numbered from 1 with no gap.
    EXPECT_EQ(pages[p].number, int(p) + 1);
    const std::string text = Plain(pages[p]);
    // At most MAX_LINES - 1 newlines, that is MAX_LINES lines, on each page.
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), MAX_LINES - 1) << "page " << p + 1;
    all += text;
  }
  for (int i = 0; i < 60; ++i) {
    const std::string word = " w" + std::to_string(i) + " ";
    EXPECT_NE(all.find(word), std::string::npos) << word;
    // The first and last occurrence agree, so each word appears exactly once and no page break
    // repeats a paragraph.
    EXPECT_EQ(all.find(word), all.rfind(word)) << word;
  }
  EXPECT_NE(all.find("The end."), std::string::npos);
  int pictures = 0;
  for (const TdaPage& p : pages) {
    for (const TdaPicture& pic : p.pictures) {
      ++pictures;
      // The 100-pixel picture is centred. Its bottom, 50 rows below its top measured from the row
      // offset, stays within the page height.
      EXPECT_EQ(pic.x, (PAGE_WIDTH - 100) / 2);
      EXPECT_LE(pic.y - PAGE_ROW_OFFSET + 50, PAGE_HEIGHT);
    }
  }
  EXPECT_EQ(pictures, 1);
}

TEST(Markdown, CharactersTheCodePageLacksAreWrittenAnotherWayAndListedOnce) {
  // Curly quotes, an em dash and an ellipsis, none of which Latin-1 holds.
  PageSourceResult r = CompileMarkdown("# T\n\n\u201CQuoted\u201D \u2014 and \u201Cagain\u201D\u2026\n");
  for (const Diagnostic& d : r.page.errors) ADD_FAILURE() << FormatDiagnostic("md", d);
  ASSERT_FALSE(r.page.file.pages.empty());
  EXPECT_NE(Plain(r.page.file.pages[0]).find("\"Quoted\" - and \"again\"..."), std::string::npos);
  EXPECT_EQ(r.warnings.size(), 4u);  // the two quotes, the dash, the ellipsis: once each
  for (const std::string& w : r.warnings) EXPECT_EQ(w.find("line 3: "), 0u) << w;
}

// Only the first error is checked: its line and a phrase of its message.
TEST(Markdown, ErrorsNameTheMarkdownLine) {
  struct Case {
    const char* source;
    int line;
    const char* says;
  } cases[] = {
      {"# T\n\nfine\n\n<div>x</div>\n", 5, "HTML"},
      {"# T\n\nsee [the web](http://example.org)\n", 3, "leaves the magazine"},
      {"# T\n\nfine\nand a snowman \u2603 here\n", 4, "has no"},
      {"# T\n\n![what](elsewhere.btm)\n", 3, "is not known"},
      {"# T\n\nok\n\xff\n", 4, "UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    PageSourceResult r = CompileMarkdown(c.source);
    ASSERT_FALSE(r.page.errors.empty());
    EXPECT_EQ(r.page.errors[0].line, c.line) << r.page.errors[0].message;
    EXPECT_NE(r.page.errors[0].message.find(c.says), std::string::npos) << r.page.errors[0].message;
  }
}

// What an author writes, however hostile, is set as text or refused with one
// clear error and its line: nesting past the limits (generated, far deeper
// than any stack would take), text that would become markup or another line
// of it, characters that are no text.
TEST(Markdown, HostileSourcesAreSetAsTextOrRefusedWithTheirLine) {
  // Repeats s n times; the deep cases build 100,000 nested marks on a single line.
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  auto rising = [&times](const std::string& mark, int n) {  // "> q", ">> q", ... one a line
    std::string out;
    for (int i = 1; i <= n; ++i) out += times(mark, i) + " q\n";
    return out;
  };
  const int deep = 100000;
  struct Case {
    std::string source;
    std::vector<std::string> errors;  // "line: how the message begins", every one; none: it compiles
    // Compared only when no errors are expected. The entity cases show &#10;, &#13; and &#9; set
    // as spaces, never starting a directive, heading or new line.
    std::string title = "";
    std::string shows = "";  // in the text of the pages, font codes left out
  } cases[] = {
      {"# T\n\n" + times("> ", deep) + "x\n", {"3: quotes and lists nest more than 16 deep"}},
      {"# T\n\n" + times("- ", deep) + "x\n", {"3: quotes and lists nest more than 16 deep"}},
      {"# T\n\n" + times("1. ", deep) + "x\n", {"3: quotes and lists nest more than 16 deep"}},
      {"# T\n\n" + rising(">", 20), {"19: quotes and lists nest more than 16 deep"}},
      {"# T\n\n" + times("*a ", deep) + "x" + times(" a*", deep) + "\n",
       {"3: emphasis, links and pictures nest more than 16 deep"}},
      {"# T\n\nfine\n\n" + times("_", deep) + "x" + times("_", deep) + "\n",
       {"5: emphasis, links and pictures nest more than 16 deep"}},
      {"# T\n\n" + times("![", deep) + "x" + times("](pic.btm)", deep) + "\n",
       {"3: emphasis, links and pictures nest more than 16 deep"}},
      {"# T\n\n" + rising(">", 14), {"15: a quote nests too deep for the page"}},
      {"# Hello&#10;@picture pic.btm 0 0\n\nbody\n", {}, "Hello @picture pic.btm 0 0", "body"},
      {"# A&#10;B&#13;C&#9;D\n\nok\n\n\u2603\n", {"5: the code page latin1 has no U+2603"}},
      {"# T\n\nx&#10;@space 3&#10;% c&#13;- d\n", {}, "T", "x @space 3 % c - d"},
      {"# T\n\n## H&#10;@page\n\n---\n\nnext\n", {}, "T", "H @page\nnext"},
      {"# T\n\n![x](pic.btm&#10;@space)\n", {"3: a picture is named by its resource name"}},
      {"# T\n\n![x](<pic .btm>)\n", {"3: a picture is named by its resource name"}},
      {"# T\n\nsee\n[a](x.tda&#10;@page)\n", {"4: a link target is a name such as story.tda#2"}},
      {"# T\n\n[a](x&#41;.tda)\n", {"3: a link target is a name such as story.tda#2"}},
      {"# T\n\n\\*a\\* \\[b\\] {c} `d\\` `e*`\n", {}, "T", "*a* [b] {c} d\\ e*"},
      {"# A &amp; B &#64;\n\nC &amp; D &#64;\n", {}, "A & B @", "C & D @"},
      {"# T\n\n*a _b_ c* and _d **e**_\n", {}, "T", "a b c and d e"},
      {"# T\n\nok\n\xEF\xBF\xBD and &#0;\n", {"4: the code page latin1 has no U+FFFD"}},
      {"# T\n\nok &#1;\n", {"3: the control character U+0001"}},
      {"# T\n\nsee <b\nonclick=x> here\n", {"3: HTML is not shown on a page: <b\\x0Aonclick=x>"}},
      {"# T\n\n" + std::string(PAGE_SOURCE_MAX_BYTES, 'a'), {"3: the source passes 4 MiB on this line"}},
      {"# T\n\n" + times("\u2603\n\n", 10),
       {"3: the code page latin1 has no U+2603", "5: the code page latin1 has no U+2603",
        "7: the code page latin1 has no U+2603",
        "9: the code page latin1 has no U+2603 '\u2603' (the same on 6 more lines, up to line 21)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 60));
    PageSourceResult r = CompileMarkdown(c.source);
    std::vector<std::string> errors;
    for (const Diagnostic& d : r.page.errors) {
      errors.push_back(std::to_string(d.line) + ": " + d.message);
      EXPECT_EQ(d.message.find('\n'), std::string::npos) << d.message;
    }
    // The counts must agree, so neither missing nor extra errors can pass.
    EXPECT_EQ(errors.size(), c.errors.size()) << (errors.empty() ? "" : errors[0]);
    for (size_t i = 0; i < std::min(errors.size(), c.errors.size()); ++i) {
      // rfind from position 0 checks that the line starts with the expected text.
      EXPECT_EQ(errors[i].rfind(c.errors[i], 0), 0u) << errors[i];
    }
    // Refused sources stop here; only sources that compile have their title and text compared.
    if (!c.errors.empty()) continue;
    EXPECT_EQ(r.page.file.title, c.title);
    std::string all;
    for (const TdaPage& page : r.page.file.pages) {
      // None of the compiling cases places a picture.
      EXPECT_TRUE(page.pictures.empty());
      all += Plain(page) + "\n";
    }
    EXPECT_NE(all.find(c.shows), std::string::npos) << all;
  }
}

TEST(Markdown, PageMarkupRefusesWhatIsMarkdownOrNoTextWithItsLine) {
  // The explicit length of 21 keeps the NUL and the text after it in the third source.
  const std::string sources[] = {"@title T\nfine\n## A heading\n", "@title T\nfine\n```\n",
                                 std::string("@title T\nok\nnul\0here\n", 21)};
  for (const std::string& source : sources) {
    PageSourceResult r = CompileMarkdown(source, false);
    ASSERT_FALSE(r.page.errors.empty()) << source;
    EXPECT_EQ(r.page.errors[0].line, 3) << r.page.errors[0].message;
  }
}

}  // namespace
