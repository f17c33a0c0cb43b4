// The page view over a small magazine in a temporary data/ folder, read by
// the resource store in directory-only mode on a headless machine.
#include <gtest/gtest.h>

#include <cstring>

#include "support/page_view_fixture.h"

namespace {

std::vector<uint8_t> Text(std::string_view s) { return {s.begin(), s.end()}; }

class PageView : public PageViewFixture {
 protected:
  void SetUp() override {
    PageViewFixture::SetUp();
    WriteFonts();
    ASSERT_EQ(store.Open(nullptr), 1);
    view.LoadFonts(&store);
  }

  // The cell at (x, y) of `image` is glyph `code` of font `tag`.
  static bool CellIs(const Image16& image, int x, int y, int tag, uint8_t code) {
    for (int r = 0; r < GLYPH_HEIGHT; ++r)
      for (int c = 0; c < GLYPH_WIDTH; ++c)
        if (image.pixels[(y + r) * image.width + x + c] != GlyphPixel(tag, GlyphIndex(code), c, r)) return false;
    return true;
  }
  static uint16_t At(const Image16& image, int x, int y) { return image.pixels[y * image.width + x]; }
  static bool Blank(const Image16& image) {
    for (size_t i = 0; i < size_t(image.width) * image.height; ++i)
      if (image.pixels[i] != 0) return false;
    return true;
  }
  bool NoLinks() const {
    for (const PageLink& l : view.links)
      if (l.left || l.top || l.right || l.bottom || l.page || l.name[0]) return false;
    return true;
  }
};

TEST_F(PageView, DirectoryFirstEntryOfANumberWinsInAnyOrder) {
  Write("mag.tda", BuildPageFile("Mag", {{2, Text("B")}, {1, Text("A")}, {2, Text("C")}}, 2));
  view.LoadPage("mag.tda", 1, 0);
  EXPECT_TRUE(CellIs(*view.pageImage, 8, 5, 1, 'A'));
  view.LoadPage("mag.tda", 2, 0);
  EXPECT_TRUE(CellIs(*view.pageImage, 8, 5, 1, 'B'));
}

TEST_F(PageView, TextBytesFontsSkipsAndLineBreaks) {
  // 05 is passed over; 09 takes four bytes with it, even 0D and FF; 0A is a
  // glyph; 0D starts a new line 13 rows down at column 8.
  std::vector<uint8_t> text = {'A', 0x05, 'B', 0x09, 0x0D, 0xFF, 0x0D, 0xFF, 'C', 0x0A, 0x0D, 'D',
                               0x0D, 0x02, 'a', 0x03, 'b', 0x04, 'c', 0x06, 'd', 0x07, 'e', 0x0D, 0xFF, 'X'};
  Write("t.tda", BuildPageFile("T", {{1, text}}));
  view.LoadPage("t.tda", 1, 0);
  const Image16& img = *view.pageImage;
  EXPECT_TRUE(CellIs(img, 8, 5, 1, 'A'));
  EXPECT_TRUE(CellIs(img, 18, 5, 1, 'B'));
  EXPECT_TRUE(CellIs(img, 28, 5, 1, 'C'));
  EXPECT_TRUE(CellIs(img, 38, 5, 1, 0x0A));
  EXPECT_EQ(At(img, 48, 5), 0);
  EXPECT_TRUE(CellIs(img, 8, 18, 1, 'D'));
  const char codes[] = "abcde";
  for (int f = 0; f < 5; ++f) EXPECT_TRUE(CellIs(img, 8 + 10 * f, 31, f + 1, uint8_t(codes[f]))) << f;
  EXPECT_EQ(At(img, 8, 44), 0);  // nothing after FF
}

TEST_F(PageView, FontCarriesFromPageToPageButStripsUseFontOne) {
  Write("f.tda", BuildPageFile("Ti", {{1, {'A', 0x04, 'B'}}, {2, Text("C")}}));
  view.LoadPage("f.tda", 1, 0);
  EXPECT_TRUE(CellIs(*view.pageImage, 8, 5, 1, 'A'));  // font 1 right after LoadFonts
  EXPECT_TRUE(CellIs(*view.pageImage, 18, 5, 3, 'B'));
  view.NextPage();
  EXPECT_TRUE(CellIs(*view.pageImage, 8, 5, 3, 'C'));
  EXPECT_TRUE(CellIs(*view.titleImage, 0, 0, 1, 'T'));
  EXPECT_TRUE(CellIs(*view.titleImage, 10, 0, 1, 'i'));
  EXPECT_TRUE(CellIs(*view.numberImage, 0, 0, 1, '2'));
  for (int x = 0; x < view.titleImage->width; ++x) EXPECT_EQ(At(*view.titleImage, x, 13), 0);
}

TEST_F(PageView, NumberStripAndPagesWithoutEntries) {
  Write("n.tda", BuildPageFile("N", {{3, Text("x"), {}, {{1, 1, 9, 9, 1, "n.tda"}}}}, 12));
  view.LoadPage("n.tda", 3, 0);
  const char* want = "3/12";
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(CellIs(*view.numberImage, 10 * i, 0, 1, uint8_t(want[i]))) << i;
  EXPECT_EQ(At(*view.numberImage, 40, 0), 0);
  EXPECT_EQ(view.GetPage(), 3);
  EXPECT_EQ(view.GetPageCount(), 12);
  EXPECT_STREQ(view.GetTitle(), "N");

  // No entry: a blank page without links; the strips are drawn, a number of
  // four digits as it is, cut at the strip's edge.
  view.LoadPage("n.tda", 1234, 0);
  EXPECT_TRUE(Blank(*view.pageImage));
  EXPECT_TRUE(NoLinks());
  EXPECT_TRUE(CellIs(*view.titleImage, 0, 0, 1, 'N'));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(CellIs(*view.numberImage, 10 * i, 0, 1, uint8_t("1234"[i])));
  EXPECT_TRUE(CellIs(*view.numberImage, 40, 0, 1, '/'));
}

TEST_F(PageView, LinksMoveDownBy35AndStopAtForty) {
  std::vector<FixtureLink> many;
  for (int i = 0; i < 45; ++i) many.push_back({i, 0, i + 10, 5, i + 1, "p" + std::to_string(i) + ".tda"});
  std::vector<FixtureLink> one = {{100, 50, 200, 60, 0, "song.xm"}};
  Write("l.tda", BuildPageFile("L", {{1, {}, {}, one}, {2, {}, {}, many}, {3, {}, {}, {}}}));
  view.LoadPage("l.tda", 1, 0);
  const PageLink& l = view.links[0];
  EXPECT_EQ((std::array{l.left, l.top, l.right, l.bottom, l.page}), (std::array{100, 85, 200, 95, 0}));
  EXPECT_STREQ(l.name, "song.xm");
  EXPECT_EQ(view.links[1].left, 0);

  view.NextPage();
  EXPECT_EQ(view.links[39].left, 39);
  EXPECT_EQ(view.links[39].page, 40);
  EXPECT_STREQ(view.links[39].name, "p39.tda");

  view.NextPage();  // a page with neither pictures nor links
  EXPECT_TRUE(NoLinks());
}

TEST_F(PageView, PicturesLandAt35AboveTheirYAndKeyZero) {
  // A 4 x 2 picture whose left half is 0.
  Write("pic.btm", BuildPicture(4, 2, {0, 0, 0x0F00, 0x0F00, 0, 0, 0x0F00, 0x0F00}));
  Write("dots.btm", BuildPicture(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}));
  Write("p.tda", BuildPageFile("P", {
      {1, {}, {{"pic.btm", 0, 35, 0}}},
      {2, Text("A"), {{"pic.btm", 8, 40, 1}}},      // keyed, over the text
      {3, Text("A"), {{"pic.btm", 8, 40, 0}}},      // opaque, over the text
      {4, {}, {{"dots.btm", -2, 35 - 1, 0}, {"dots.btm", 638, 35 + 319, 0}}},  // partly outside
  }));
  view.LoadPage("p.tda", 1, 0);
  const Image16& img = *view.pageImage;
  EXPECT_EQ(At(img, 2, 0), 0x0F00);
  EXPECT_EQ(At(img, 3, 1), 0x0F00);
  EXPECT_EQ(At(img, 4, 0), 0);
  EXPECT_EQ(store.RefCount("pic.btm"), 1);  // held while its page is shown

  // The next page shows it too: it is got for that page before the first
  // page gives it back, so it stays in the store and is not read again.
  const uint8_t* held = store.Bytes("pic.btm").data();
  view.NextPage();
  EXPECT_EQ(store.RefCount("pic.btm"), 1);
  EXPECT_EQ(store.Bytes("pic.btm").data(), held);
  EXPECT_EQ(At(img, 9, 5), GlyphPixel(1, 'A' - 32, 1, 0));  // key 0: text shows
  EXPECT_EQ(At(img, 10, 5), 0x0F00);
  view.NextPage();
  EXPECT_EQ(At(img, 9, 5), 0);  // opaque: covered
  view.NextPage();
  EXPECT_EQ(store.RefCount("pic.btm"), 0);  // a page without it: given back
  EXPECT_EQ(store.RefCount("dots.btm"), 2);  // once for each time the page shows it
  EXPECT_EQ((std::array{At(img, 0, 0), At(img, 1, 0), At(img, 2, 0), At(img, 0, 1)}),
            (std::array<uint16_t, 4>{7, 8, 0, 0}));
  EXPECT_EQ((std::array{At(img, 637, 319), At(img, 638, 319), At(img, 639, 319), At(img, 639, 318)}),
            (std::array<uint16_t, 4>{0, 1, 2, 0}));
}

TEST_F(PageView, SameFileReusedOtherCaseReleasedAndGotAgain) {
  Write("mag.tda", BuildPageFile("Old", {{1, {}}, {2, {}}}));
  view.LoadPage("mag.tda", 1, 0);
  EXPECT_EQ(store.RefCount("mag.tda"), 1);
  Write("mag.tda", BuildPageFile("New", {{1, {}}, {2, {}}}));
  view.LoadPage("mag.tda", 2, 0);  // same name: the bytes held are used
  EXPECT_EQ(store.RefCount("mag.tda"), 1);
  EXPECT_STREQ(view.GetTitle(), "Old");
  view.LoadPage("MAG.TDA", 1, 0);  // another name: released, read again
  EXPECT_EQ(store.RefCount("mag.tda"), 1);
  EXPECT_STREQ(view.GetTitle(), "New");
}

TEST_F(PageView, TurningStopsAtBothEndsWithoutRedrawing) {
  Write("t.tda", BuildPageFile("T", {{1, {}}, {2, {}}}));
  view.LoadPage("t.tda", 1, 0);
  view.pageImage->pixels[0] = 7;
  view.PrevPage();
  EXPECT_EQ(view.GetPage(), 1);
  EXPECT_EQ(view.pageImage->pixels[0], 7);
  view.NextPage();
  EXPECT_EQ(view.GetPage(), 2);
  view.pageImage->pixels[0] = 7;
  view.NextPage();
  EXPECT_EQ(view.GetPage(), 2);
  EXPECT_EQ(view.pageImage->pixels[0], 7);
  EXPECT_EQ(view.historyCount, 0);  // turning remembers nothing
}

TEST_F(PageView, HistoryKeepsTheHundredNewestPlaces) {
  Write("h.tda", BuildPageFile("H", {{1, {}}}, 500));
  Write("other.tda", BuildPageFile("O", {{1, {}}}));
  view.LoadPage("h.tda", 1, 0);
  for (int k = 2; k <= 102; ++k) view.LoadPage(k == 102 ? "other.tda" : "h.tda", k, 1);
  EXPECT_EQ(view.historyCount, 100);
  for (int k = 101; k >= 2; --k) {
    view.Back();
    ASSERT_EQ(view.GetPage(), k);
    ASSERT_STREQ(view.fileName, "h.tda");
  }
  EXPECT_EQ(view.historyCount, 0);
  EXPECT_EQ(view.historyNewest, nullptr);
  EXPECT_EQ(view.historyOldest, nullptr);
  view.pageImage->pixels[0] = 7;
  view.Back();
  EXPECT_EQ(view.GetPage(), 2);
  EXPECT_EQ(view.pageImage->pixels[0], 7);
  EXPECT_EQ(store.RefCount("other.tda"), 0);
}

}  // namespace
