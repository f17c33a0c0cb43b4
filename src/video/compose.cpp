// Frame composition: a painter's algorithm over the display list, clipped to
// the dirty rectangles, with colour key 0 for transparent entries.
//
// Each dirty rectangle is composed on its own. The entries that reach into it
// are gathered once; an opaque entry that covers the whole rectangle drops
// the ones below it. The rectangle is then cut into bands of rows and, in a
// band, into segments of columns, at the edges of the entries, so that in a
// segment every entry covers every pixel. A segment is composed row by row
// with all its layers at once: a run of pixels is read from the bottom layer
// (or the screen), each keyed layer is laid over it in registers, and the
// result is written once. Built at -O3 so that the plain rows are vectorised.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__) && !defined(VETRA_PLAIN_COMPOSE)
#define VETRA_COMPOSE_SSE2 1
#include <emmintrin.h>
#endif

#include "video/video.h"

namespace {

// The most entries gathered for one pass over a rectangle; a rectangle that
// more reach into is composed in passes, each over what the one before left.
constexpr int MAX_PASS_LAYERS = 16;

// An entry and its part of the rectangle being composed, edges inclusive (as
// a Rect, whose zeroing constructor a gathering array does not need).
struct LayerClip {
  const Sprite* sprite;
  int32_t left, top, right, bottom;
};

// One source of a segment's rows: its first pixel and the distance between
// its rows, in pixels.
struct RowSource {
  const uint16_t* pixels;
  size_t pitch;
};

RowSource SourceAt(const Sprite& e, int x, int y) {
  size_t pitch = e.image->width;
  return {e.image->pixels + size_t(y - e.y) * pitch + size_t(x - e.x), pitch};
}

#if defined(VETRA_COMPOSE_SSE2)

// Eight pixels of `over` laid on `under`: a pixel 0 of `over` lets `under` through.
inline __m128i Over(__m128i under, __m128i over) {
  const __m128i key = _mm_cmpeq_epi16(over, _mm_setzero_si128());
  return _mm_or_si128(over, _mm_and_si128(key, under));
}

inline __m128i Load(const uint16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
inline void Store(uint16_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }

// 1 when the 32 pixels a, b, c, d are all key.
inline bool AllKey(__m128i a, __m128i b, __m128i c, __m128i d) {
  const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
}

#endif

// Pixels of `from` that are not 0 replace those of `to`.
void KeyedRow(uint16_t* __restrict to, const uint16_t* __restrict from, int n) {
  int x = 0;
#if defined(VETRA_COMPOSE_SSE2)
  // A keyed picture is mostly key (a page is about nine tenths margins, line
  // gaps and the space between letters), so 32 pixels at a time are first
  // tested: a group wholly of key pixels is only read.
  for (; x + 32 <= n; x += 32) {
    const __m128i a = Load(from + x), b = Load(from + x + 8), c = Load(from + x + 16), d = Load(from + x + 24);
    if (AllKey(a, b, c, d)) continue;
    Store(to + x, Over(Load(to + x), a));
    Store(to + x + 8, Over(Load(to + x + 8), b));
    Store(to + x + 16, Over(Load(to + x + 16), c));
    Store(to + x + 24, Over(Load(to + x + 24), d));
  }
  for (; x + 8 <= n; x += 8) Store(to + x, Over(Load(to + x), Load(from + x)));
#endif
  // Without a branch, so that the compiler vectorises it.
  for (; x < n; ++x) to[x] = from[x] ? from[x] : to[x];
}

// `rows` rows of `n` pixels, one row at a time, so that the row stays in the
// first-level cache while its layers are laid on it: the opaque `base` row is
// copied (none when the base is the screen itself), then each keyed row laid over it.
void LayerRows(uint16_t* to, size_t toPitch, RowSource base, const RowSource* keyed, int count, int n, int rows) {
  for (int row = 0; row < rows; ++row) {
    const size_t down = size_t(row);
    if (base.pixels != to) std::memcpy(to + down * toPitch, base.pixels + down * base.pitch, size_t(n) * 2);
    for (int j = 0; j < count; ++j) KeyedRow(to + down * toPitch, keyed[j].pixels + down * keyed[j].pitch, n);
  }
}

#if defined(VETRA_COMPOSE_SSE2)

// The widest segment composed in registers by NarrowRows.
constexpr int NARROW_PIXELS = 64;

// Pixels `x` to `n` - 1 of a row of at least eight: eight at a time read from
// `under`, the K keyed rows at `from` laid over them in registers, and the
// result written once. The last eight overlap the ones before: composing a
// pixel twice gives the same pixel, as every source is read again.
template <int K>
inline void EightsFrom(uint16_t* to, const uint16_t* under, const uint16_t* const* from, int x, int n) {
  auto eight = [&](int at) {
    __m128i v = Load(under + at);
    for (int j = 0; j < K; ++j) v = Over(v, Load(from[j] + at));
    Store(to + at, v);
  };
  for (; x + 8 < n; x += 8) eight(x);
  eight(n - 8);
}

// `rows` rows of 8 to NARROW_PIXELS pixels, eight at a time, over `base`
// (which may be the screen itself).
template <int K>
void NarrowRows(uint16_t* to, size_t toPitch, RowSource base, const RowSource* keyed, int n, int rows) {
  const uint16_t* from[K + 1];
  for (int j = 0; j < K; ++j) from[j] = keyed[j].pixels;
  const uint16_t* under = base.pixels;
  for (int row = 0; row < rows; ++row) {
    EightsFrom<K>(to, under, from, 0, n);
    to += toPitch;
    under += base.pitch;
    for (int j = 0; j < K; ++j) from[j] += keyed[j].pitch;
  }
}

// `rows` rows of more than NARROW_PIXELS pixels, K keyed layers over an
// opaque `base`: 32 pixels at a time are read from the base, each keyed
// layer's 32 laid over them unless they are wholly key, and the result
// written once. The screen is only written, and each source read once.
template <int K>
void WideRows(uint16_t* to, size_t toPitch, RowSource base, const RowSource* keyed, int n, int rows) {
  const uint16_t* from[K];
  for (int j = 0; j < K; ++j) from[j] = keyed[j].pixels;
  const uint16_t* under = base.pixels;
  for (int row = 0; row < rows; ++row) {
    int x = 0;
    for (; x + 32 <= n; x += 32) {
      __m128i v0 = Load(under + x), v1 = Load(under + x + 8), v2 = Load(under + x + 16), v3 = Load(under + x + 24);
      for (int j = 0; j < K; ++j) {
        const uint16_t* f = from[j] + x;
        const __m128i a = Load(f), b = Load(f + 8), c = Load(f + 16), d = Load(f + 24);
        if (AllKey(a, b, c, d)) continue;
        v0 = Over(v0, a);
        v1 = Over(v1, b);
        v2 = Over(v2, c);
        v3 = Over(v3, d);
      }
      Store(to + x, v0);
      Store(to + x + 8, v1);
      Store(to + x + 16, v2);
      Store(to + x + 24, v3);
    }
    if (x < n) EightsFrom<K>(to, under, from, x, n);
    to += toPitch;
    under += base.pitch;
    for (int j = 0; j < K; ++j) from[j] += keyed[j].pitch;
  }
}

#endif

// The rows of a segment: `base` (the screen itself when no opaque layer is
// in it), then the keyed sources in order.
void ComposeSegment(uint16_t* to, size_t toPitch, RowSource base, const RowSource* keyed, int count, int n,
                    int rows) {
  if (count == 0 && base.pixels == to) return;
#if defined(VETRA_COMPOSE_SSE2)
  if (n >= 8 && n <= NARROW_PIXELS) {
    // Two keyed layers at a time; any more in further sweeps over the screen.
    switch (count) {
      case 0: return NarrowRows<0>(to, toPitch, base, keyed, n, rows);
      case 1: return NarrowRows<1>(to, toPitch, base, keyed, n, rows);
      default:
        NarrowRows<2>(to, toPitch, base, keyed, n, rows);
        return ComposeSegment(to, toPitch, {to, toPitch}, keyed + 2, count - 2, n, rows);
    }
  }
  if (n > NARROW_PIXELS && count > 0 && base.pixels != to) {
    // The same for wide rows over an opaque base; keyed layers past the
    // second are laid row by row over the screen.
    if (count == 1) return WideRows<1>(to, toPitch, base, keyed, n, rows);
    WideRows<2>(to, toPitch, base, keyed, n, rows);
    return LayerRows(to, toPitch, {to, toPitch}, keyed + 2, count - 2, n, rows);
  }
#endif
  LayerRows(to, toPitch, base, keyed, count, n, rows);
}

// Composes rectangle `r` of the screen from `count` layers, bottom first.
void ComposeLayers(uint16_t* screen, size_t pitch, const Rect& r, const LayerClip* layers, int count) {
  RowSource keyed[MAX_PASS_LAYERS];
  for (int top = r.top; top <= r.bottom;) {
    // The band: from `top` down to the next row where an entry starts or ends.
    int bottom = r.bottom;
    for (int i = 0; i < count; ++i) {
      const LayerClip& c = layers[i];
      if (c.top > top) {
        bottom = std::min(bottom, c.top - 1);
      } else if (c.bottom >= top) {
        bottom = std::min(bottom, c.bottom);
      }
    }
    for (int left = r.left; left <= r.right;) {
      // The segment: from `left` to the next column where an entry of the band starts or ends.
      int right = r.right;
      for (int i = 0; i < count; ++i) {
        const LayerClip& c = layers[i];
        if (c.top > top || c.bottom < top) continue;
        if (c.left > left) {
          right = std::min(right, c.left - 1);
        } else if (c.right >= left) {
          right = std::min(right, c.right);
        }
      }
      uint16_t* to = screen + size_t(top) * pitch + size_t(left);
      RowSource base{to, pitch};
      int k = 0;
      for (int i = 0; i < count; ++i) {
        const LayerClip& c = layers[i];
        if (c.top > top || c.bottom < top || c.left > left || c.right < left) continue;
        const Sprite& e = *c.sprite;
        if (e.flags & SPRITE_TRANSPARENT) {
          keyed[k++] = SourceAt(e, left, top);
        } else {
          // Opaque: what lies below it in the segment is not read.
          base = SourceAt(e, left, top);
          k = 0;
        }
      }
      ComposeSegment(to, pitch, base, keyed, k, right - left + 1, bottom - top + 1);
      left = right + 1;
    }
    top = bottom + 1;
  }
}

}  // namespace

void CVideo::ComposeRect(const Rect& area) {
  const Rect r = area;  // a copy the gathering cannot alias
  const Sprite* list = sprites.get();
  uint16_t* buffer = screen.get();
  const size_t pitch = size_t(modeInfo.pixelsPerLine);
  LayerClip layers[MAX_PASS_LAYERS];
  int count = 0;
  for (int i = 0; i < spriteCount; ++i) {
    const Sprite& e = list[i];
    if (!(e.flags & SPRITE_VISIBLE) || e.image == nullptr || e.image->pixels == nullptr) continue;
    Rect c;
    if (!RectIntersect(SpriteArea(e), r, c)) continue;
    // An opaque entry over the whole rectangle hides everything gathered so far.
    if (!(e.flags & SPRITE_TRANSPARENT) && c == r) count = 0;
    if (count == MAX_PASS_LAYERS) {
      ComposeLayers(buffer, pitch, r, layers, count);
      count = 0;
    }
    layers[count++] = {&e, c.left, c.top, c.right, c.bottom};
  }
  if (count > 0) ComposeLayers(buffer, pitch, r, layers, count);
}

void CVideo::Compose() {
  if (!initialised) return;
  if (dirty.count < 0) {
    ComposeRect(dirty.bounds);
    return;
  }
  for (int k = 0; k < dirty.count; ++k) ComposeRect(dirty.rects[size_t(k)]);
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
