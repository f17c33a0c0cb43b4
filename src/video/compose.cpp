// Frame composition: a painter's algorithm over the display list, clipped to
// the dirty rectangles, with colour key 0 for transparent entries. Built at
// -O3 so that the keyed rows are vectorised.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "video/video.h"

namespace {

// Pixels of `from` that are not 0 replace those of `to`. A keyed picture is
// mostly key (a page is about nine tenths margins, line gaps and the space
// between letters), so 32 pixels at a time are first tested: a group wholly
// of key pixels is only read; any other group is blended without a branch.
void KeyedRow(uint16_t* __restrict to, const uint16_t* __restrict from, int n) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto blend = [zero](uint16_t* at, const uint16_t* source) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i key = _mm_cmpeq_epi16(v, zero);
    auto* d = reinterpret_cast<__m128i*>(at);
    _mm_storeu_si128(d, _mm_or_si128(_mm_andnot_si128(key, v), _mm_and_si128(key, _mm_loadu_si128(d))));
  };
  if (n >= 8 && n < 32) {
    // A short row (the pointer's): eight pixels at a time, the last eight
    // overlapping the ones before; blending a pixel twice gives the same pixel.
    for (; x + 8 < n; x += 8) blend(to + x, from + x);
    blend(to + n - 8, from + n - 8);
    return;
  }
  for (; x + 32 <= n; x += 32) {
    const auto* s = reinterpret_cast<const __m128i*>(from + x);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(s), _mm_loadu_si128(s + 1)),
                                     _mm_or_si128(_mm_loadu_si128(s + 2), _mm_loadu_si128(s + 3)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) continue;
    blend(to + x, from + x);
    blend(to + x + 8, from + x + 8);
    blend(to + x + 16, from + x + 16);
    blend(to + x + 24, from + x + 24);
  }
  for (; x + 8 <= n; x += 8) blend(to + x, from + x);
#endif
  for (; x < n; ++x) to[x] = from[x] ? from[x] : to[x];
}

// An opaque row. Short rows are copied eight pixels at a time, the last eight
// overlapping, without a call.
inline void CopyRow(uint16_t* __restrict to, const uint16_t* __restrict from, int n) {
#if defined(__SSE2__)
  if (n >= 8 && n <= 64) {
    int x = 0;
    for (; x + 8 < n; x += 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 8),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 8)));
    return;
  }
#endif
  std::memcpy(to, from, size_t(n) * 2);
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
      CopyRow(to, from, cw);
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
