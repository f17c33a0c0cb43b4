// A powered-on headless machine with a CVideo in the 640 x 480 mode, and a
// switch that makes the display's allocations fail.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "support/headless.h"
#include "video/video.h"

// While set, array allocations that ask for no exception get none.
extern bool failNothrowArrays;

struct FailAllocations {
  FailAllocations() { failNothrowArrays = true; }
  ~FailAllocations() { failNothrowArrays = false; }
};

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(video.Init(), 1); }

  // An empty dirty list, as after a frame.
  void Settle() {
    video.dirty.count = 0;
    video.dirty.area = 0;
  }
  std::vector<Rect> Dirty() const {
    if (video.dirty.count < 0) return {{-1, -1, -1, -1}};
    return {video.dirty.rects.begin(), video.dirty.rects.begin() + video.dirty.count};
  }
  std::vector<int> Order() const {
    std::vector<int> handles;
    for (int i = 0; i < video.spriteCount; ++i) handles.push_back(video.sprites[i].handle);
    return handles;
  }

  HeadlessMachine m;  // first: the display closes before the machine goes
  CVideo video;
};

// A picture whose pixels are all `colour`.
inline COwnedImage* Filled(std::vector<std::unique_ptr<COwnedImage>>& keep, int w, int h,
                           uint16_t colour) {
  keep.push_back(std::make_unique<COwnedImage>(uint16_t(w), uint16_t(h)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) keep.back()->At(x, y) = colour;
  return keep.back().get();
}

// A patterned picture; with `holes`, some of its pixels are the key colour 0.
inline void Pattern(COwnedImage& img, int seed, bool holes) {
  const Image16* i = img.Get();
  for (int y = 0; y < i->height; ++y) {
    for (int x = 0; x < i->width; ++x) {
      uint16_t v = uint16_t((x * 37 + y * 101 + seed * 7919) * 2654435761u >> 16) | 1;
      if (holes && (x / 3 + y / 2 + seed) % 3 == 0) v = 0;
      img.At(x, y) = v;
    }
  }
}

// The viewer's usual scene: an opaque panel, a keyed page in the reading
// area and a keyed pointer.
struct Scene {
  COwnedImage panel{640, 480};
  COwnedImage page{640, 320};
  COwnedImage pointer{13, 17};
  int panelHandle = 0, pageHandle = 0, pointerHandle = 0;

  Scene() {
    Pattern(panel, 1, false);
    Pattern(page, 2, true);
    Pattern(pointer, 3, true);
  }
  void AddTo(CVideo& v) {
    panelHandle = v.AddSprite(panel.Get(), {0, 0}, 0, SPRITE_VISIBLE);
    pageHandle = v.AddSprite(page.Get(), {0, 75}, 5, SPRITE_VISIBLE | SPRITE_TRANSPARENT);
    pointerHandle = v.AddSprite(pointer.Get(), {301, 203}, 10, SPRITE_VISIBLE | SPRITE_TRANSPARENT);
  }
};

// The screen as a painter draws it on one of `background` (black unless
// named): every visible entry in list order, key colour 0 left out of
// transparent ones.
inline std::vector<uint16_t> Painted(const CVideo& v, uint16_t background = 0) {
  int ppl = v.modeInfo.pixelsPerLine, height = v.modeInfo.height;
  std::vector<uint16_t> out(size_t(ppl) * height, background);
  for (int i = 0; i < v.spriteCount; ++i) {
    const Sprite& e = v.sprites[i];
    if (!(e.flags & SPRITE_VISIBLE)) continue;
    for (int iy = 0; iy < e.image->height; ++iy) {
      for (int ix = 0; ix < e.image->width; ++ix) {
        int sx = e.x + ix, sy = e.y + iy;
        if (sx < 0 || sy < 0 || sx >= ppl || sy >= height) continue;
        uint16_t p = e.image->pixels[iy * e.image->width + ix];
        if ((e.flags & SPRITE_TRANSPARENT) && p == 0) continue;
        out[size_t(sy) * ppl + sx] = p;
      }
    }
  }
  return out;
}

inline std::vector<uint16_t> Buffer(CVideo& v) {
  size_t n = size_t(v.modeInfo.pixelsPerLine) * v.modeInfo.height;
  return {v.GetScreen(), v.GetScreen() + n};
}
