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
  if (n < 32) {
    // Too short to gain from the test (the pointer): blended straight.
    for (int k = 0; k < n; ++k) to[k] = from[k] ? from[k] : to[k];
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  for (; x + 32 <= n; x += 32) {
    const auto* s = reinterpret_cast<const __m128i*>(from + x);
    const __m128i s0 = _mm_loadu_si128(s);
    const __m128i s1 = _mm_loadu_si128(s + 1);
    const __m128i s2 = _mm_loadu_si128(s + 2);
    const __m128i s3 = _mm_loadu_si128(s + 3);
    const __m128i any = _mm_or_si128(_mm_or_si128(s0, s1), _mm_or_si128(s2, s3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) continue;
    auto* d = reinterpret_cast<__m128i*>(to + x);
    auto blend = [zero](__m128i* at, __m128i v) {
      const __m128i key = _mm_cmpeq_epi16(v, zero);
      _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(key, v), _mm_and_si128(key, _mm_loadu_si128(at))));
    };
    blend(d, s0);
    blend(d + 1, s1);
    blend(d + 2, s2);
    blend(d + 3, s3);
  }
  for (; x + 8 <= n; x += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    const __m128i key = _mm_cmpeq_epi16(v, zero);
    auto* d = reinterpret_cast<__m128i*>(to + x);
    _mm_storeu_si128(d, _mm_or_si128(_mm_andnot_si128(key, v), _mm_and_si128(key, _mm_loadu_si128(d))));
  }
#endif
  // Written without a branch so that the compiler may turn it into blends.
  for (; x < n; ++x) to[x] = from[x] ? from[x] : to[x];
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
  VesaPresent(screen.get());
  dirty.count = 0;
  dirty.area = 0;
}
