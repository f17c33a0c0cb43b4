// The dirty-rectangle list on a 640 x 480 screen: folding, overflow to the
// whole screen, clipping.
#include <gtest/gtest.h>

#include "video/dirty_list.h"

namespace {

// Builds an empty list for a 640 x 480 screen; areaLimit 153,600 is half its 307,200 pixels, so
// two rectangles totalling exactly 153,600 stay listed and one more pixel overflows.
CDirtyList Screen() {
  CDirtyList d;
  d.count = 0;
  d.area = 0;
  d.areaLimit = 153600;
  d.bounds = {0, 0, 639, 479};
  return d;
}

TEST(DirtyList, NestedRectanglesFoldAwayAndOverlappingOnesStay) {
  CDirtyList d = Screen();
  d.Add({10, 10, 19, 19});
  d.Add({10, 10, 19, 19});  // equal
  d.Add({12, 12, 15, 15});  // inside
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.area, 100);

  d.Add({100, 100, 109, 109});
  d.Add({120, 100, 129, 109});
  d.Add({100, 120, 109, 129});
  d.Add({95, 95, 135, 135});  // holds the last three
  ASSERT_EQ(d.count, 2);
  EXPECT_EQ(d.rects[0], (Rect{10, 10, 19, 19}));
  EXPECT_EQ(d.rects[1], (Rect{95, 95, 135, 135}));
  // The three 10 x 10 rectangles held by the later one drop out of the area, leaving 100 plus 41 x
  // 41 (95 through 135 inclusive).
  EXPECT_EQ(d.area, 100 + 41 * 41);

  d.Add({15, 15, 24, 24});  // overlaps the first: both kept, overlap counted twice
  EXPECT_EQ(d.count, 3);
  EXPECT_EQ(d.area, 200 + 41 * 41);
}

TEST(DirtyList, SeventeenRectanglesOrMoreThanHalfTheScreenMeanTheWholeScreen) {
  CDirtyList d = Screen();
  // Sixteen one-pixel rectangles at even x 0 through 30 fill the list, so the new x = 1 below is a
  // seventeenth.
  for (int i = 0; i < 16; ++i) d.Add({i * 2, 0, i * 2, 0});
  d.Add({6, 0, 6, 0});  // already listed: folds even when the list is full
  EXPECT_EQ(d.count, 16);
  d.Add({1, 0, 1, 0});
  EXPECT_EQ(d.count, -1);
  d.Add({0, 0, 9, 9});
  EXPECT_EQ(d.count, -1);  // nothing more to record

  for (int extra : {0, 1}) {
    d = Screen();
    d.Add({0, 0, 639, 199});    // 128,000
    d.Add({0, 300, 639, 339});  // 25,600: exactly 153,600
    // With extra 1 this adds one pixel at {0, 400}, making 153,601, past the limit.
    if (extra > 0) d.Add({0, 400, extra - 1, 400});
    EXPECT_EQ(d.count, extra == 0 ? 2 : -1) << extra;
  }
}

TEST(DirtyList, OffScreenAndEmptyRectanglesAreIgnoredAndEdgesClipped) {
  CDirtyList d = Screen();
  d.Add({-20, -20, -1, -1});
  d.Add({640, 0, 700, 10});
  d.Add({0, 480, 10, 500});
  d.Add({5, 5, 4, 10});  // right < left
  EXPECT_EQ(d.count, 0);
  // Clipped to 0..4 (25 pixels) and to 630..639 by 470..479 (100 pixels).
  d.Add({-5, -5, 4, 4});
  d.Add({630, 470, 700, 500});
  ASSERT_EQ(d.count, 2);
  EXPECT_EQ(d.rects[0], (Rect{0, 0, 4, 4}));
  EXPECT_EQ(d.rects[1], (Rect{630, 470, 639, 479}));
  EXPECT_EQ(d.area, 25 + 100);
}

TEST(DirtyList, ClipGivesTheDirtyPartsOfAnAreaOrItsPartOnTheScreen) {
  CDirtyList d = Screen();
  const Rect* out = nullptr;
  EXPECT_EQ(d.Clip({0, 0, 639, 479}, out), 0);  // nothing dirty
  d.Add({10, 10, 19, 19});
  d.Add({100, 0, 109, 9});
  d.Add({300, 300, 309, 309});
  // The area meets the first rectangle in x 15..19, y 10..14 and the second in x 100..104, y 0..9;
  // the third lies outside it.
  ASSERT_EQ(d.Clip({15, 0, 104, 14}, out), 2);
  EXPECT_EQ(out[0], (Rect{15, 10, 19, 14}));
  EXPECT_EQ(out[1], (Rect{100, 0, 104, 9}));
  // With the whole screen dirty, Clip gives the area's on-screen part, or nothing when it is
  // wholly off.
  d.count = -1;
  ASSERT_EQ(d.Clip({-10, 470, 20, 490}, out), 1);
  EXPECT_EQ(out[0], (Rect{0, 470, 20, 479}));
  EXPECT_EQ(d.Clip({-10, -10, -1, -1}, out), 0);
}

}  // namespace
