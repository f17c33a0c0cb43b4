// Frame composition: colour key, layer order, odd widths and edges, what an
// empty list or an empty dirty list does, and the frame the screen shows.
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
