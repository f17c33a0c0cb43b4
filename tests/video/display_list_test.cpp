// The display list: handles, layer order, what each change marks dirty, and
// what happens when the display is not (or no longer) initialised.
#include "video_fixture.h"

namespace {

using DisplayList = VideoTest;

TEST_F(DisplayList, HandlesCountUpNeverComeBackAndAFailedAddUsesOneUp) {
  COwnedImage img(4, 4);
  EXPECT_EQ(video.AddSprite(img.Get(), {0, 0}, 0, 0), 1);
  EXPECT_EQ(video.AddSprite(img.Get(), {0, 0}, 0, 0), 2);
  EXPECT_EQ(video.AddSprite(img.Get(), {0, 0}, 0, 0), 3);
  video.RemoveSprite(3);
  EXPECT_EQ(video.AddSprite(img.Get(), {0, 0}, 0, 0), 4);
  for (int h = 5; h <= 33; ++h) ASSERT_EQ(video.AddSprite(img.Get(), {0, 0}, 0, 0), h);
  EXPECT_EQ(video.spriteCount, 32);  // 33 added, one removed
  EXPECT_EQ(video.spriteCapacity, 32);
  EXPECT_EQ(video.AddSprite(img.Get(), {0, 0}, 0, 0), 34);  // the 33rd entry
  EXPECT_EQ(video.spriteCapacity, 64);
  for (int h = 1; h <= 34; ++h) video.RemoveSprite(h);
  EXPECT_EQ(video.spriteCount, 0);
  EXPECT_EQ(video.spriteCapacity, 64);  // never shrinks

  for (int i = 0; i < 64; ++i) video.AddSprite(img.Get(), {0, 0}, 0, 0);  // full again
  m.host->out.clear();
  {
    FailAllocations fail;
    EXPECT_EQ(video.AddSprite(img.Get(), {0, 0}, 0, 0), 0);
  }
  EXPECT_EQ(video.nextHandle, 100);  // 35 to 98 given, 99 used up
  EXPECT_EQ(m.host->out, " \u25A0 Critical error: No memory.\n");
  EXPECT_EQ(video.initialised, 0u);  // closed: the start-up mode is back
  EXPECT_EQ(m->Vbe().CurrentMode(), 0x03);
  EXPECT_FALSE(m.host->displayOpen);

  ASSERT_EQ(video.Init(), 1);  // a new start: handles from 1 again
  EXPECT_EQ(video.AddSprite(img.Get(), {0, 0}, 0, 0), 1);
}

TEST_F(DisplayList, EntriesGoInLayerOrderAndInOrderOfAdditionWithinALayer) {
  COwnedImage img(4, 4);
  int a = video.AddSprite(img.Get(), {0, 0}, 5, 0);
  int b = video.AddSprite(img.Get(), {0, 0}, 0, 0);
  int c = video.AddSprite(img.Get(), {0, 0}, 5, 0);
  int d = video.AddSprite(img.Get(), {0, 0}, 10, 0);
  int e = video.AddSprite(img.Get(), {0, 0}, 0, 0);
  EXPECT_EQ(Order(), (std::vector<int>{b, e, a, c, d}));
  video.RemoveSprite(a);
  EXPECT_EQ(Order(), (std::vector<int>{b, e, c, d}));

  // A new layer through a state record moves the entry in front of those
  // already on that layer.
  SpriteState s = video.GetSpriteState(c);
  s.layer = 0;
  video.SetSpriteState(c, s);
  EXPECT_EQ(Order(), (std::vector<int>{b, e, c, d}));
  s = video.GetSpriteState(b);
  s.layer = 10;
  video.ChangeSpriteState(b, {s.flags, s.layer, 0, 0, s.image});
  EXPECT_EQ(Order(), (std::vector<int>{e, c, d, b}));
  EXPECT_EQ(video.GetSpriteState(b).layer, 10);
}

TEST_F(DisplayList, AMoveMarksOneRectangleAroundBothPlacesUnlessTwoCostLess) {
  COwnedImage img(10, 10);
  struct Case {
    Point to;
    std::vector<Rect> marked;
  } cases[] = {
      {{5, 0}, {{0, 0, 14, 9}}},
      {{10, 0}, {{0, 0, 19, 9}}},  // 200 + 200 = the union's 200
      {{100, 0}, {{0, 0, 9, 9}, {100, 0, 109, 9}}},
  };
  for (const Case& c : cases) {
    int h = video.AddSprite(img.Get(), {0, 0}, 0, SPRITE_VISIBLE);
    Settle();
    video.MoveSprite(h, c.to);
    EXPECT_EQ(Dirty(), c.marked) << c.to.x;
    EXPECT_EQ(video.GetSpritePosition(h), c.to);
    video.RemoveSprite(h);
  }
  int h = video.AddSprite(img.Get(), {0, 0}, 0, SPRITE_VISIBLE);
  Settle();
  video.MoveSpriteBy(h, {3, 4});
  video.MoveSpriteBy(h, {3, 4});
  EXPECT_EQ(video.GetSpritePosition(h), (Point{6, 8}));
  // Each short step marks its own union; overlapping rectangles both stay.
  EXPECT_EQ(Dirty(), (std::vector<Rect>{{0, 0, 12, 13}, {3, 4, 15, 17}}));
}

TEST_F(DisplayList, VisibilityChangesMarkTheAreaOnceAndHiddenEntriesMarkNothing) {
  COwnedImage img(10, 10);
  int h = video.AddSprite(img.Get(), {0, 0}, 0, 0);
  Settle();
  EXPECT_EQ(Dirty(), std::vector<Rect>{});  // added hidden
  video.MoveSprite(h, {50, 50});
  video.HideSprite(h);
  EXPECT_EQ(Dirty(), std::vector<Rect>{});
  video.ShowSprite(h);
  EXPECT_EQ(Dirty(), (std::vector<Rect>{{50, 50, 59, 59}}));
  EXPECT_EQ(video.IsSpriteVisible(h), 1);
  Settle();
  video.ShowSprite(h);
  EXPECT_EQ(Dirty(), std::vector<Rect>{});

  // Hiding through the entry's own state marks it, so the next frame removes it.
  SpriteState s = video.GetSpriteState(h);
  s.flags &= ~SPRITE_VISIBLE;
  video.SetSpriteState(h, s);
  EXPECT_EQ(Dirty(), (std::vector<Rect>{{50, 50, 59, 59}}));
  EXPECT_EQ(video.IsSpriteVisible(h), 0);
  Settle();
  video.HideSprite(h);
  EXPECT_EQ(Dirty(), std::vector<Rect>{});

  // Shown through a state record: the new place is marked.
  s.flags |= SPRITE_VISIBLE;
  s.x = 200;
  video.SetSpriteState(h, s);
  EXPECT_EQ(Dirty(), (std::vector<Rect>{{200, 50, 209, 59}}));

  // Touching: the same state again marks the area and changes nothing else.
  Settle();
  SpriteState before = video.GetSpriteState(h);
  video.SetSpriteState(h, before);
  EXPECT_EQ(Dirty(), (std::vector<Rect>{{200, 50, 209, 59}}));
  EXPECT_EQ(video.GetSpriteState(h), before);

  // A bigger image through ChangeSpriteState, moved by the state's offset.
  COwnedImage big(20, 20);
  Settle();
  video.ChangeSpriteState(h, {before.flags, before.layer, 5, 0, big.Get()});
  EXPECT_EQ(Dirty(), (std::vector<Rect>{{200, 50, 224, 69}}));
  video.RemoveSprite(h);
  Settle();
  video.RemoveSprite(h);  // gone already
  EXPECT_EQ(Dirty(), std::vector<Rect>{});
}

TEST_F(DisplayList, UnknownHandlesDoNothingAndGiveZeroResults) {
  COwnedImage img(10, 10);
  int h = video.AddSprite(img.Get(), {7, 8}, 3, SPRITE_VISIBLE);
  Settle();
  for (int unknown : {0, -1, h + 1}) {
    video.MoveSprite(unknown, {1, 1});
    video.MoveSpriteBy(unknown, {1, 1});
    video.ShowSprite(unknown);
    video.HideSprite(unknown);
    video.SetSpriteState(unknown, {});
    video.ChangeSpriteState(unknown, {});
    video.RemoveSprite(unknown);
    EXPECT_EQ(video.GetSpriteState(unknown), SpriteState{});
    EXPECT_EQ(video.GetSpritePosition(unknown), Point{});
    EXPECT_EQ(video.IsSpriteVisible(unknown), 0);
    EXPECT_EQ(video.FindSprite(unknown), nullptr);
  }
  EXPECT_EQ(Dirty(), std::vector<Rect>{});
  EXPECT_EQ(video.GetSpriteState(h), (SpriteState{SPRITE_VISIBLE, 3, 7, 8, img.Get()}));
}

TEST_F(DisplayList, CentredEntriesAreHalvedTowardsMinusInfinity) {
  COwnedImage full(640, 480), wide(641, 481), small(101, 51);
  EXPECT_EQ(video.GetSpritePosition(video.AddSpriteCentred(full.Get(), 0)), (Point{0, 0}));
  EXPECT_EQ(video.GetSpritePosition(video.AddSpriteCentred(wide.Get(), 0)), (Point{-1, -1}));
  EXPECT_EQ(video.GetSpritePosition(video.AddSpriteCentred(small.Get(), 0)), (Point{269, 214}));
  EXPECT_EQ(video.GetSpriteState(1).layer, 0);
}

TEST(DisplayListClosed, EveryOperationDoesNothingBeforeInitAndAfterClose) {
  HeadlessMachine m;
  COwnedImage img(10, 10);
  CVideo video;
  video.Close();  // never initialised: nothing happens
  auto exercise = [&] {
    EXPECT_EQ(video.AddSprite(img.Get(), {0, 0}, 0, SPRITE_VISIBLE), 0);
    EXPECT_EQ(video.AddSpriteCentred(img.Get(), SPRITE_VISIBLE), 0);
    video.MoveSprite(1, {5, 5});
    video.SetSpriteState(1, {SPRITE_VISIBLE, 0, 0, 0, img.Get()});
    video.ShowSprite(1);
    video.RemoveSprite(1);
    EXPECT_EQ(video.FindSprite(1), nullptr);
    EXPECT_EQ(video.GetSpriteState(1), SpriteState{});
    video.Update();
  };
  exercise();
  EXPECT_EQ(m->Vbe().CurrentMode(), 0x03);

  ASSERT_EQ(video.Init(), 1);
  EXPECT_EQ(video.AddSprite(img.Get(), {0, 0}, 0, SPRITE_VISIBLE), 1);
  video.Close();
  video.Close();
  exercise();  // the list is gone though its counters stay
  EXPECT_EQ(video.spriteCount, 1);
  EXPECT_EQ(m.host->out, "");
}

}  // namespace
