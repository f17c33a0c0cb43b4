// Markdown page sources: what each kind of block and span becomes on the
// page, links, long articles set over several pages, characters written
// another way, and errors with the Markdown lines they come from.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "author/markdown.h"
#include "files/shown.h"
#include "format/page_text.h"

namespace {

CFontSet Fonts() {
  CFontSet fonts;
  std::vector<uint8_t> widths(224, 7);
  widths[0] = 4;
  for (int f = 1; f <= FONT_COUNT; ++f) fonts.SetWidths(f, widths);
  return fonts;
}

PageSourceResult CompileMarkdown(std::string_view source, bool markdown = true) {
  static const CFontSet fonts = Fonts();
  PageOptions options;
  options.fonts = &fonts;
  options.codePage = CodePage::LATIN1;
  options.selfName = "test.tda";
  options.pictureSize = [](const std::string& name, int& w, int& h) {
    if (name != "pic.btm") return false;
    w = 100;
    h = 50;
    return true;
  };
  return CompilePageSource(source, markdown, options);
}

// A page's text with "<N>" where font N begins and a new line for each break.
std::string Shown(const TdaPage& page) {
  std::string out;
  for (size_t i = 0; i < page.text.size(); ++i) {
    const uint8_t b = page.text[i];
    bool font = false;
    for (int f = 0; f < FONT_COUNT; ++f) {
      if (b == TEXT_FONT_CODES[f]) {
        out += "<" + std::to_string(f + 1) + ">";
        font = true;
      }
    }
    if (font) continue;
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
    if (shown[i] == '<' && i + 2 < shown.size() && shown[i + 2] == '>') i += 2;
    else out += shown[i];
  }
  return out;
}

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
    for (const Diagnostic& d : r.page.errors) ADD_FAILURE() << FormatDiagnostic("md", d);
    ASSERT_FALSE(r.page.file.pages.empty());
    const std::string shown = Shown(r.page.file.pages[0]);
    for (const std::string& want : c.shows) EXPECT_NE(shown.find(want), std::string::npos) << want << " in\n" << shown;
    std::map<std::string, int> links;
    for (const TdaLink& l : r.page.file.pages[0].links) links[l.name] = l.page;
    EXPECT_EQ(links, c.links);
  }
  EXPECT_EQ(CompileMarkdown("Intro\n\n# The title\n").page.file.title, "The title");
}

TEST(Markdown, ALongArticleRunsOnOverPagesAndNothingIsCut) {
  std::string source = "# Long\n\n";
  for (int i = 0; i < 60; ++i) source += "Paragraph w" + std::to_string(i) + " with some words to wrap.\n\n";
  source += "![a picture](pic.btm)\n\nThe end.\n";
  PageSourceResult r = CompileMarkdown(source);
  for (const Diagnostic& d : r.page.errors) ADD_FAILURE() << FormatDiagnostic("md", d);
  const auto& pages = r.page.file.pages;
  ASSERT_GE(pages.size(), 5u);
  std::string all;
  for (size_t p = 0; p < pages.size(); ++p) {
    EXPECT_EQ(pages[p].number, int(p) + 1);
    const std::string text = Plain(pages[p]);
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), MAX_LINES - 1) << "page " << p + 1;
    all += text;
  }
  for (int i = 0; i < 60; ++i) {
    const std::string word = " w" + std::to_string(i) + " ";
    EXPECT_NE(all.find(word), std::string::npos) << word;
    EXPECT_EQ(all.find(word), all.rfind(word)) << word;
  }
  EXPECT_NE(all.find("The end."), std::string::npos);
  int pictures = 0;
  for (const TdaPage& p : pages) {
    for (const TdaPicture& pic : p.pictures) {
      ++pictures;
      EXPECT_EQ(pic.x, (PAGE_WIDTH - 100) / 2);
      EXPECT_LE(pic.y - PAGE_ROW_OFFSET + 50, PAGE_HEIGHT);
    }
  }
  EXPECT_EQ(pictures, 1);
}

TEST(Markdown, CharactersTheCodePageLacksAreWrittenAnotherWayAndListedOnce) {
  PageSourceResult r = CompileMarkdown("# T\n\n\u201CQuoted\u201D \u2014 and \u201Cagain\u201D\u2026\n");
  for (const Diagnostic& d : r.page.errors) ADD_FAILURE() << FormatDiagnostic("md", d);
  ASSERT_FALSE(r.page.file.pages.empty());
  EXPECT_NE(Plain(r.page.file.pages[0]).find("\"Quoted\" - and \"again\"..."), std::string::npos);
  EXPECT_EQ(r.warnings.size(), 4u);  // the two quotes, the dash, the ellipsis: once each
  for (const std::string& w : r.warnings) EXPECT_EQ(w.find("line 3: "), 0u) << w;
}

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

TEST(Markdown, PageMarkupRefusesWhatIsMarkdownOrNoTextWithItsLine) {
  const std::string sources[] = {"@title T\nfine\n## A heading\n", "@title T\nfine\n```\n",
                                 std::string("@title T\nok\nnul\0here\n", 21)};
  for (const std::string& source : sources) {
    PageSourceResult r = CompileMarkdown(source, false);
    ASSERT_FALSE(r.page.errors.empty()) << source;
    EXPECT_EQ(r.page.errors[0].line, 3) << r.page.errors[0].message;
  }
}

}  // namespace
