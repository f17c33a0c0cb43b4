// Frame composition: colour key, layer order, odd widths and edges, what an
// empty list or an empty dirty list does, and the frame the screen shows.
#include <algorithm>
#include <cstring>

#include "platform/dos.h"
#include "video_fixture.h"

namespace {

using Compose = VideoTest;

TEST_F(Compose, KeyColourLetsTheEntryBelowShowThroughOnlyWhenTransparent) {
  std::vector<std::unique_ptr<COwnedImage>> keep;
  Image16* base = Filled(keep, 4, 2, 0x1234)->Get();
  COwnedImage top(4, 1);
  top.At(1, 0) = 0xF800;
  top.At(2, 0) = 0x07E0;
  video.AddSprite(base, {10, 10}, 0, SPRITE_VISIBLE);
  int keyed = video.AddSprite(top.Get(), {10, 10}, 1, SPRITE_VISIBLE | SPRITE_TRANSPARENT);
  int opaque = video.AddSprite(top.Get(), {10, 11}, 1, 0);
  video.Update();
  const uint16_t* s = video.GetScreen();
  auto row = [&](int y) { return std::vector<uint16_t>(s + y * 640 + 10, s + y * 640 + 14); };
  EXPECT_EQ(row(10), (std::vector<uint16_t>{0x1234, 0xF800, 0x07E0, 0x1234}));
  EXPECT_EQ(row(11), (std::vector<uint16_t>{0x1234, 0x1234, 0x1234, 0x1234}));  // hidden

  video.ShowSprite(opaque);
  video.HideSprite(keyed);
  video.Update();
  EXPECT_EQ(row(10), (std::vector<uint16_t>{0x1234, 0x1234, 0x1234, 0x1234}));
  EXPECT_EQ(row(11), (std::vector<uint16_t>{0, 0xF800, 0x07E0, 0}));
}

// Whatever was moved, shown or hidden, a frame ends equal to the whole scene
// painted afresh: odd widths, odd places, edges and overlaps included.
TEST_F(Compose, EveryFrameEqualsTheScenePaintedAfresh) {
  Scene scene;
  scene.AddTo(video);
  struct Entry {
    int w, h, x, y, layer, flags;
  } entries[] = {
      {7, 5, 11, 20, 1, SPRITE_VISIBLE},                        // odd width, odd place
      {8, 5, 30, 20, 1, SPRITE_VISIBLE},                        // even
      {9, 6, 41, 21, 1, SPRITE_VISIBLE | SPRITE_TRANSPARENT},
      {1, 9, 60, 3, 1, SPRITE_VISIBLE},
      {15, 12, -3, -2, 7, SPRITE_VISIBLE},                      // off the left and top
      {15, 12, 630, 473, 7, SPRITE_VISIBLE | SPRITE_TRANSPARENT},  // off the right and bottom
      {10, 10, -50, 500, 7, SPRITE_VISIBLE},                    // wholly off
      {33, 21, 200, 100, 5, SPRITE_VISIBLE},                    // same layer as the page,
      {33, 21, 210, 110, 5, SPRITE_VISIBLE},                    // overlapping: later in front
  };
  std::vector<std::unique_ptr<COwnedImage>> keep;
  std::vector<int> handles;
  for (const Entry& e : entries) {
    keep.push_back(std::make_unique<COwnedImage>(uint16_t(e.w), uint16_t(e.h)));
    Pattern(*keep.back(), int(keep.size()) + 10, (e.flags & SPRITE_TRANSPARENT) != 0);
    handles.push_back(video.AddSprite(keep.back()->Get(), {e.x, e.y}, e.layer, e.flags));
  }
  video.Update();
  ASSERT_EQ(Buffer(video), Painted(video));

  Point steps[] = {{1, 0}, {3, 1}, {-5, 2}, {0, -1}, {17, 9}, {-2, -3}};
  for (int round = 0; round < 6; ++round) {
    for (size_t i = 0; i < handles.size(); ++i) {
      Point p = steps[(round + i) % 6];
      video.MoveSpriteBy(handles[i], p);
    }
    video.MoveSpriteBy(scene.pointerHandle, {round * 37 - 90, round * 11 - 20});
    if (round == 2) video.HideSprite(handles[7]);
    if (round == 4) video.ShowSprite(handles[7]);
    video.Update();
    ASSERT_EQ(Buffer(video), Painted(video)) << "round " << round;
  }
}

// Scenes that take each way a rectangle is composed: more entries over one
// place than a pass gathers and more keyed ones than a sweep lays, an opaque
// entry that hides what lies below it, rows of every width class (shorter
// than eight pixels, up to 64, wider), keyed entries with nothing opaque
// below them, and overlapping dirty rectangles. A whole frame and then a frame
// of touched entries end equal to the scene painted afresh.
TEST_F(Compose, EveryWayOfComposingARectangleGivesThePaintedScene) {
  struct Entry {
    int w, h, x, y, layer, flags;
  };
  constexpr int keyed = SPRITE_VISIBLE | SPRITE_TRANSPARENT;
  constexpr int opaque = SPRITE_VISIBLE;
  auto stack = [](int n) {
    std::vector<Entry> out{{640, 480, 0, 0, 0, opaque}};
    for (int i = 0; i < n; ++i) out.push_back({40 + i, 30, 100 + i, 50 + i, 1 + i % 3, keyed});
    return out;
  };
  auto widths = [](int flags) {
    std::vector<Entry> out{{640, 480, 0, 0, 0, opaque}};
    int y = 3;
    for (int w : {1, 2, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 63, 64, 65, 100, 639, 640}) {
      out.push_back({w, 5, (w * 7) % 13 - 1, y, 2, flags});
      out.push_back({w, 4, 640 - w + 3, y + 2, 3, keyed});  // off the right edge
      y += 9;
    }
    return out;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
  } cases[] = {
      {"twenty keyed entries over one place", stack(20)},
      {"sixteen", stack(16)},
      {"an opaque entry between keyed ones",
       {{640, 480, 0, 0, 0, opaque},
        {200, 150, 50, 40, 1, keyed},
        {120, 90, 70, 60, 2, opaque},
        {60, 40, 80, 70, 3, keyed},
        {30, 30, 90, 65, 4, opaque},
        {25, 20, 95, 75, 5, keyed}}},
      {"keyed rows of every width", widths(keyed)},
      {"opaque rows of every width", widths(opaque)},
      {"keyed entries with nothing opaque below",
       {{300, 200, 10, 10, 1, keyed}, {31, 17, 40, 20, 2, keyed}, {9, 9, 45, 25, 3, keyed}, {5, 3, 300, 205, 1, keyed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVideo& v = video;
    v.dirty.count = -1;  // a whole frame, on a black screen
    std::fill_n(v.GetScreen(), size_t(640) * 480, uint16_t(0));
    std::vector<std::unique_ptr<COwnedImage>> keep;
    std::vector<int> handles;
    for (const Entry& e : c.entries) {
      keep.push_back(std::make_unique<COwnedImage>(uint16_t(e.w), uint16_t(e.h)));
      Pattern(*keep.back(), int(keep.size()) * 3, (e.flags & SPRITE_TRANSPARENT) != 0);
      handles.push_back(v.AddSprite(keep.back()->Get(), {e.x, e.y}, e.layer, e.flags));
    }
    v.Update();
    ASSERT_EQ(Buffer(v), Painted(v)) << "whole frame";
    // Every other entry touched: its area, overlapping others', is redrawn.
    for (size_t i = 1; i < handles.size(); i += 2) v.SetSpriteState(handles[i], v.GetSpriteState(handles[i]));
    std::fill_n(v.GetScreen(), size_t(640) * 480, uint16_t(0x5555));
    v.Update();
    std::vector<uint16_t> want = Painted(v, 0x5555), got = Buffer(v);
    int wrong = 0;
    for (size_t i = 1; i < handles.size(); i += 2) {
      Rect r = SpriteArea(*v.FindSprite(handles[i]));
      for (int y = std::max(r.top, 0); y <= std::min(r.bottom, 479); ++y) {
        for (int x = std::max(r.left, 0); x <= std::min(r.right, 639); ++x) {
          wrong += got[size_t(y) * 640 + size_t(x)] != want[size_t(y) * 640 + size_t(x)];
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "touched areas";
    for (int h : handles) video.RemoveSprite(h);
  }
}

TEST_F(Compose, AnEmptyListDrawsNothingAndKeepsTheDirtyAreasWhileAFramePresentsThemAlone) {
  video.Update();  // nothing listed: the whole screen stays dirty
  EXPECT_EQ(video.dirty.count, -1);
  uint8_t* vram = m->Vbe().Vram();
  vram[0] = 0x77;
  COwnedImage img(4, 4);
  img.At(0, 0) = 0x0101;
  int h = video.AddSprite(img.Get(), {0, 0}, 0, SPRITE_VISIBLE);
  video.Update();
  EXPECT_EQ(video.dirty.count, 0);
  EXPECT_EQ(vram[0], 0x01);
  vram[0] = 0x77;
  video.Update();  // nothing dirty: nothing goes to the screen
  EXPECT_EQ(vram[0], 0x77);
  video.SetSpriteState(h, video.GetSpriteState(h));  // a touch sends the area again
  video.Update();
  EXPECT_EQ(vram[0], 0x01);

  video.RemoveSprite(h);
  video.Update();  // empty again: the removal's area waits for the next frame
  EXPECT_EQ(Dirty(), (std::vector<Rect>{{0, 0, 3, 3}}));
}

TEST_F(Compose, TheScreenShowsThePresentedFramePixelForPixel) {
  Scene scene;
  scene.AddTo(video);
  video.Update();
  while (PortIn(0x3DA) & 8) {
  }
  while (!(PortIn(0x3DA) & 8)) {
  }
  ASSERT_FALSE(m.host->frames.empty());
  const HeadlessHost::Frame& f = m.host->frames.back();
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 480);
  ASSERT_EQ(f.bitsPerPixel, 16);
  std::vector<uint16_t> expected = Painted(video);
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) wrong += f.Pixel16(x, y) != expected[size_t(y) * 640 + x];
  EXPECT_EQ(wrong, 0);
  // Spot checks of the layers: panel above the page, page pixel, key hole, pointer.
  EXPECT_EQ(f.Pixel16(5, 5), scene.panel.At(5, 5));
  EXPECT_EQ(f.Pixel16(1, 76), scene.page.At(1, 1));
  ASSERT_EQ(scene.page.At(3, 0), 0);
  EXPECT_EQ(f.Pixel16(3, 75), scene.panel.At(3, 75));
  ASSERT_NE(scene.pointer.At(3, 0), 0);
  EXPECT_EQ(f.Pixel16(304, 203), scene.pointer.At(3, 0));
}

}  // namespace
