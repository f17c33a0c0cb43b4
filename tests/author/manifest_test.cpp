// The manifest's reader: what a manifest that reads gives the build, and a
// table of hostile lines, each refused with its line and a message that
// stays one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/manifest.h"

namespace {

const std::string FONTS =
    "font 1 body a.ttf\n"
    "font 2 heading b.ttf size=12 bold\n"
    "font 3 link family=DejaVu Sans style=Bold ink=#112233\n"
    "font 4 code d.ttf\n"
    "font 5 accent e.ttf\n";

TEST(Manifest, EntriesComeWithTheirNamesSourcesOptionsAndLines) {
  Manifest m;
  std::vector<Diagnostic> errors;
  ParseManifest(FONTS + "codepage latin1\npack issue.dat  # a comment\npicture s_back.btm p/back.png key=#FF00FF\n",
                m, errors);
  ASSERT_TRUE(errors.empty()) << errors[0].message;
  EXPECT_EQ(m.codePage, CodePage::LATIN1);
  EXPECT_EQ(m.pack, "issue.dat");
  ASSERT_EQ(m.entries.size(), 6u);
  // The family and style words stay in the source, while ink is taken out as an option.
  EXPECT_EQ(m.entries[2].source, "family=DejaVu Sans style=Bold");
  EXPECT_EQ(m.entries[2].options.at("ink"), "#112233");
  EXPECT_EQ(m.entries[5].name, "s_back.btm");
  EXPECT_EQ(m.entries[5].options.at("key"), "#FF00FF");
  EXPECT_EQ(m.entries[5].line, 8);
}

TEST(Manifest, RefusesWithTheLineAndOneLineOfMessage) {
  struct Case {
    std::string line;  // written on line 6, after the five fonts
    int errorLine;
    std::string says;
  };
  const Case cases[] = {
      {"tune\n", 6, "a tune is written: tune NAME SOURCE [options]"},
      {"magazine x y\n", 6, "unknown entry 'magazine'"},
      {"page longer_than12.tda p.txt\n", 6, "'longer_than12.tda' is longer than 12 characters"},
      {"page ../up.tda p.txt\n", 6, "holds \"..\""},
      {"page a.tda p.txt\nfile A.TDA q\n", 7, "A.TDA is already made on line 6"},
      {"font 6 extra f.ttf\n", 6, "NUMBER 1 to 5"},
      {"font 1 body a.ttf\n", 6, "font 1 is given twice"},
      {"picture a.btm a.png depth=8\n", 6, "a picture takes no option 'depth' (options: key, matte, nodither)"},
      {"pack a/b.dat\n", 6, "holds a separator"},
      {"codepage utf8\n", 6, "codepage takes latin1 or cp437"},
      // What is quoted from the text is shown escaped.
      {"font 2 heading b.ttf width\xC3\xC6=1\n", 6, "takes no option 'width\\xC3\\xC6'"},
      {"\x1B[2J x y\n", 6, "unknown entry '\\x1B[2J'"},
      {"page a\x7F\x80.tda p.txt\n", 6, "\"a\\x7F\\x80.tda\" holds a control character"},
  };
  for (const Case& c : cases) {
    Manifest m;
    std::vector<Diagnostic> errors;
    ParseManifest(FONTS + c.line, m, errors);
    bool found = false;
    for (const Diagnostic& d : errors) {
      // Every message, matching or not, must hold no newline, carriage return, escape or DEL,
      // whatever bytes its line carried.
      EXPECT_EQ(d.message.find_first_of("\n\r\x1B\x7F"), std::string::npos) << d.message;
      if (d.line == c.errorLine && d.message.find(c.says) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << c.line << (errors.empty() ? "no error" : errors[0].message);
  }
}

}  // namespace
