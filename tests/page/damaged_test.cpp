// Damaged and odd page files, fonts and pictures: each gives a defined page
// and never a read or write out of bounds (run under the asan preset).
#include <gtest/gtest.h>

#include "support/page_view_fixture.h"

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

class DamagedPage : public PageViewFixture {
 protected:
  void SetUp() override {
    PageViewFixture::SetUp();
    WriteFonts();
    Write("pic.btm", BuildPicture(30, 20, 0x0F00));
    Write("other", BuildPageFile("O", {{1}}));
    ASSERT_EQ(store.Open(nullptr), 1);
  }
  uint16_t At(int x, int y) const { return view.pageImage->pixels[y * view.pageImage->width + x]; }
  int LinkCount() const {
    int n = 0;
    for (const PageLink& l : view.links) n += l.left != 0;
    return n;
  }
};

// A page that uses every part of the format.
std::vector<uint8_t> FullPage() {
  std::vector<FixtureLink> links;
  for (int i = 1; i <= 3; ++i) links.push_back({i, 2, 50, 60, 2, "full.tda"});
  return BuildPageFile("Full page", {{1, {'H', 0x03, 'i', 0x0D, 0x09, 1, 2, 3, 4, 'x'}, {{"pic.btm", 5, 100, 1}}, links},
                                     {2, {'y'}, {}, {}}});
}

TEST_F(DamagedPage, EveryCutOfAFileLoadsEveryPage) {
  view.LoadFonts(&store);
  std::vector<uint8_t> whole = FullPage();
  for (size_t length = 1; length < whole.size(); ++length) {
    std::string name = "c" + std::to_string(length) + ".tda";
    Write(name, std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)));
    for (int32_t page = 0; page <= 3; ++page) view.LoadPage(name.c_str(), page, 1);
    view.NextPage();
    view.Back();
    EXPECT_LE(view.GetTitle() ? strlen(view.GetTitle()) : 0, 9u);
  }
}

TEST_F(DamagedPage, ListsAndTextWithoutEndMarksEndAtTheFilesEnd) {
  view.LoadFonts(&store);
  // Layout of a page with links and an empty text: ... links, -1, FF.
  std::vector<FixtureLink> links = {{1, 0, 9, 9, 1, "a.tda"}, {2, 0, 9, 9, 1, "b.tda"}};
  std::vector<uint8_t> file = BuildPageFile("L", {{1, {}, {}, links}});
  struct Case { size_t cut; int links; } cases[] = {{1, 2}, {5, 2}, {6, 1}, {5 + 33, 1}, {5 + 34, 0}};
  for (auto [cut, count] : cases) {
    SCOPED_TRACE(cut);
    Write("l.tda", std::vector<uint8_t>(file.begin(), file.end() - long(cut)));
    view.LoadPage("l.tda", 1, 0);
    EXPECT_EQ(LinkCount(), count);
    view.LoadPage("other", 1, 0);  // forces l.tda to be read again
  }

  // Pictures without an end mark: ... picture, -1, -1, FF; cut 9 leaves the
  // picture record alone at the end.
  std::vector<uint8_t> pics = BuildPageFile("P", {{1, {}, {{"pic.btm", 0, 35, 0}}, {}}});
  Write("p.tda", std::vector<uint8_t>(pics.begin(), pics.end() - 9));
  view.LoadPage("p.tda", 1, 0);
  EXPECT_EQ(At(0, 0), 0x0F00);
  EXPECT_EQ(LinkCount(), 0);

  // Text without FF, at the very end of the file.
  std::vector<uint8_t> text = BuildPageFile("T", {{1, {'A', 'B'}}});
  text.pop_back();
  Write("t.tda", text);
  view.LoadPage("t.tda", 1, 0);
  EXPECT_EQ(At(18, 5), GlyphPixel(1, 'B' - 32, 0, 0));
}

TEST_F(DamagedPage, OffsetsAndCountsOutOfRange) {
  view.LoadFonts(&store);
  std::vector<uint8_t> base = BuildPageFile(std::string(80, 'T'), {{1, {'A'}, {}, {{1, 2, 3, 4, 1, "x.tda"}}}});
  const size_t record = 96;  // the only page's record
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    bool text;
  } cases[] = {
      {"record offset past the end", 92, 1 << 30, false},
      {"negative record offset", 92, -5, false},
      {"record offset at the last byte", 92, int32_t(base.size()) - 1, false},
      {"text offset past the end", record, 1 << 30, false},
      {"negative text offset", record, -1000, false},
      {"huge page count", 4, 0x7FFFFFFF, true},
      {"negative page count", 4, -3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = base;
    Put32(bytes, c.at, c.value);
    Write("o.tda", bytes);
    view.LoadPage("o.tda", 1, 0);
    view.NextPage();
    view.PrevPage();
    EXPECT_EQ(At(8, 5) != 0, c.text);
    view.LoadPage("other", 1, 0);
  }
  // A title without a NUL within its 80 bytes is read to its 80th byte.
  Write("o.tda", base);
  view.LoadPage("o.tda", 1, 0);
  EXPECT_EQ(std::string(view.GetTitle()), std::string(80, 'T'));
  EXPECT_EQ(view.GetPageCount(), 1);
}

TEST_F(DamagedPage, ShortFontFilesAndShortPicturesDrawWhatTheyHold) {
  // Font 1 holds the cells of space and '!' only; its widths stop at '!'.
  Write("font1.tdf", BuildGlyphFile(1, 2));
  Write("font1.tds", BuildWidthFile(10, 2));
  // A picture that promises 10 rows and holds 3.
  std::vector<uint8_t> picture = BuildPicture(4, 10, 0x0F00);
  picture.resize(4 + 2 * 4 * 3);
  Write("cut.btm", picture);
  Write("w.tda", BuildPageFile("Wide", {{1, {'!', 'A', '!', 0xFE}, {{"cut.btm", 600, 35 + 300, 0}}}}));
  view.LoadFonts(&store);
  view.LoadPage("w.tda", 1, 0);
  EXPECT_EQ(At(8, 5), GlyphPixel(1, 1, 0, 0));
  EXPECT_EQ(At(18, 5), GlyphPixel(1, 1, 0, 0));  // 'A' drew nothing and advanced 0
  EXPECT_EQ(At(600, 302), 0x0F00);
  EXPECT_EQ(At(600, 303), 0);
  for (int x = 0; x < view.titleImage->width; ++x) EXPECT_EQ(view.titleImage->pixels[x], 0);
}

}  // namespace
