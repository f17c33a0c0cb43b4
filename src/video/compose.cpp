// Frame composition: a painter's algorithm over the display list, clipped to
// the dirty rectangles, with colour key 0 for transparent entries. Built at
// -O3 so that the keyed rows are vectorised.
#include <cstring>

#include "video/video.h"

namespace {

// Written without a branch so that the compiler turns it into vector blends.
void KeyedRow(uint16_t* __restrict to, const uint16_t* __restrict from, int n) {
  for (int x = 0; x < n; ++x) to[x] = from[x] ? from[x] : to[x];
}

}  // namespace

void CVideo::DrawRect(const Sprite& e, const Rect& r) {
  int cw = r.right - r.left + 1;
  int ch = r.bottom - r.top + 1;
  size_t sourcePitch = e.image->width;
  size_t targetPitch = size_t(modeInfo.pixelsPerLine);
  const uint16_t* from =
      e.image->pixels + size_t(r.top - e.y) * sourcePitch + size_t(r.left - e.x);
  uint16_t* to = screen.get() + size_t(r.top) * targetPitch + size_t(r.left);
  if (e.flags & SPRITE_TRANSPARENT) {
    for (int row = 0; row < ch; ++row, from += sourcePitch, to += targetPitch) {
      KeyedRow(to, from, cw);
    }
  } else {
    for (int row = 0; row < ch; ++row, from += sourcePitch, to += targetPitch) {
      std::memcpy(to, from, size_t(cw) * 2);
    }
  }
}

void CVideo::Compose() {
  if (!initialised) return;
  for (int i = 0; i < spriteCount; ++i) {
    const Sprite& e = sprites[i];
    if (!(e.flags & SPRITE_VISIBLE) || e.image == nullptr || e.image->pixels == nullptr) continue;
    const Rect* parts = nullptr;
    int n = dirty.Clip(SpriteArea(e), parts);
    for (int k = 0; k < n; ++k) DrawRect(e, parts[k]);
  }
}

void CVideo::Update() {
  if (!initialised || spriteCount == 0) return;
  Compose();
  // Only the dirty areas travel to the frame buffer; a pixel that composed
  // as it was stops there.
  if (dirty.count < 0) {
    VesaPresentRects(screen.get(), &dirty.bounds, 1);
  } else {
    VesaPresentRects(screen.get(), dirty.rects.data(), dirty.count);
  }
  dirty.count = 0;
  dirty.area = 0;
}
