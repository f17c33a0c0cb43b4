#include "hosts/pixel_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A channel of `bits` bits widened to 8 by copying its top bits down:
// v * (2^bits + 1) puts v twice, side by side, and the shift keeps the top
// eight bits of the pair (for 5 bits: v << 3 | v >> 2).
constexpr unsigned Widen5(unsigned v) { return (v * 33) >> 2; }
constexpr unsigned Widen6(unsigned v) { return (v * 65) >> 4; }

// One picture pixel as 8-bit red, green and blue.
struct Rgb {
  uint8_t r, g, b;
};

// Hi-colour pixel `p` (5:6:5 when `sixteen`, else 5:5:5).
Rgb HiColour(unsigned p, bool sixteen) {
  if (sixteen) return {uint8_t(Widen5(p >> 11)), uint8_t(Widen6((p >> 5) & 63)), uint8_t(Widen5(p & 31))};
  return {uint8_t(Widen5((p >> 10) & 31)), uint8_t(Widen5((p >> 5) & 31)), uint8_t(Widen5(p & 31))};
}

Rgb ReadPixel(const uint8_t* row, int x, int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 15:
    case 16:
      return HiColour(unsigned(row[2 * x]) | unsigned(row[2 * x + 1]) << 8, bitsPerPixel == 16);
    case 24:
      return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    case 32:
      return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    default:
      return {0, 0, 0};
  }
}

#if defined(__SSE2__)
// Eight hi-colour pixels at a time. Each channel is masked in place and
// widened by one high-half multiply: the multiplier moves the field down and
// copies its top bits below it in one step (for red at bit 11, 264 = 33 * 8:
// (r << 11) * 264 >> 16 = r * 33 / 4). The low 16 bits of the window pixels
// are built in one register and the high 16 bits in another, then
// interleaved. RS, GS and BS are the channels' shifts in the window pixel,
// each 0, 8, 16 or 24.
template <int S>
inline void Place(__m128i c, __m128i& low, __m128i& high) {
  if constexpr (S == 0) {
    low = _mm_or_si128(low, c);
  } else if constexpr (S == 8) {
    low = _mm_or_si128(low, _mm_slli_epi16(c, 8));
  } else if constexpr (S == 16) {
    high = _mm_or_si128(high, c);
  } else {
    high = _mm_or_si128(high, _mm_slli_epi16(c, 8));
  }
}

template <int RS, int GS, int BS>
void WidenHiColourRowSse2(const uint8_t* from, int n, bool sixteen, uint32_t alwaysSet, uint32_t* to) {
  const __m128i redMask = _mm_set1_epi16(short(sixteen ? 0xF800 : 0x7C00));
  const __m128i redMul = _mm_set1_epi16(short(sixteen ? 264 : 528));
  const __m128i greenMask = _mm_set1_epi16(short(sixteen ? 0x07E0 : 0x03E0));
  const __m128i greenMul = _mm_set1_epi16(short(sixteen ? 8320 : 16896));
  const __m128i blueMul = _mm_set1_epi16(264);
  const __m128i lowSet = _mm_set1_epi16(short(alwaysSet & 0xFFFF));
  const __m128i highSet = _mm_set1_epi16(short(alwaysSet >> 16));
  for (int i = 0; i + 8 <= n; i += 8) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * size_t(i)));
    __m128i r = _mm_mulhi_epu16(_mm_and_si128(p, redMask), redMul);
    __m128i g = _mm_mulhi_epu16(_mm_and_si128(p, greenMask), greenMul);
    __m128i b = _mm_mulhi_epu16(_mm_slli_epi16(p, 11), blueMul);
    __m128i low = lowSet, high = highSet;
    Place<RS>(r, low, high);
    Place<GS>(g, low, high);
    Place<BS>(b, low, high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 4), _mm_unpackhi_epi16(low, high));
  }
}

// The same signature as CPixelRows::VectorRow.
using HiColourRowFunction = void (*)(const uint8_t*, int, bool, uint32_t, uint32_t*);

// The usual window layouts: XRGB, XBGR, RGBX and BGRX (and their alpha forms).
HiColourRowFunction FindVectorRow(int rs, int gs, int bs) {
  if (rs == 16 && gs == 8 && bs == 0) return WidenHiColourRowSse2<16, 8, 0>;
  if (rs == 0 && gs == 8 && bs == 16) return WidenHiColourRowSse2<0, 8, 16>;
  if (rs == 24 && gs == 16 && bs == 8) return WidenHiColourRowSse2<24, 16, 8>;
  if (rs == 8 && gs == 16 && bs == 24) return WidenHiColourRowSse2<8, 16, 24>;
  return nullptr;
}
#endif

// n pixels each written `scale` times (K, when not 0, is the scale known
// here) to the bytes at `to`.
template <int K>
void Spread(const uint32_t* from, int n, int scale, uint8_t* to) {
  const int copies = K > 0 ? K : scale;
  int i = 0;
#if defined(__SSE2__)
  if constexpr (K == 2) {
    // Four pixels at a time, each paired with itself.
    for (; i + 4 <= n; i += 4, to += 32) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi32(v, v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), _mm_unpackhi_epi32(v, v));
    }
  }
#endif
  for (; i < n; ++i) {
    for (int k = 0; k < copies; ++k, to += 4) std::memcpy(to, &from[i], 4);
  }
}

}  // namespace

void WidenHiColourRow(const uint8_t* from, int n, int bitsPerPixel, int redShift, int greenShift,
                      int blueShift, uint32_t alwaysSet, uint32_t* to) {
  const bool sixteen = bitsPerPixel == 16;
  for (int i = 0; i < n; ++i) {
    const Rgb c = HiColour(unsigned(from[2 * i]) | unsigned(from[2 * i + 1]) << 8, sixteen);
    to[i] = uint32_t(c.r) << redShift | uint32_t(c.g) << greenShift | uint32_t(c.b) << blueShift | alwaysSet;
  }
}

void CPixelRows::Prepare(const WindowPixelFormat& to, int bitsPerPixel) {
  format = to;
  bits = bitsPerPixel;
  auto fits = [](int shift) { return shift >= 0 && shift <= 24; };
  straight = to.bytesPerPixel == 4 && to.eightBitChannels && (bits == 15 || bits == 16) &&
             fits(to.redShift) && fits(to.greenShift) && fits(to.blueShift);
  vectorRow = nullptr;
#if defined(__SSE2__)
  if (straight) vectorRow = FindVectorRow(to.redShift, to.greenShift, to.blueShift);
#endif
}

void CPixelRows::ConvertStraight(const uint8_t* from, int n, uint32_t* to) const {
  int done = 0;
  if (vectorRow != nullptr) {
    vectorRow(from, n, bits == 16, format.alwaysSet, to);
    done = n & ~7;
  }
  if (done < n) {
    WidenHiColourRow(from + 2 * size_t(done), n - done, bits, format.redShift, format.greenShift,
                     format.blueShift, format.alwaysSet, to + done);
  }
}

void CPixelRows::Convert(const uint8_t* from, int first, int n, uint8_t* to) {
  if (n <= 0) return;
  if (!straight) {
    ConvertGeneral(from, nullptr, first, n, to);
    return;
  }
  // A window row holds whole 32-bit pixels, written in place; a row that
  // is not aligned for them goes through the span.
  if (reinterpret_cast<uintptr_t>(to) % alignof(uint32_t) == 0) {
    ConvertStraight(from + 2 * size_t(first), n, reinterpret_cast<uint32_t*>(to));
    return;
  }
  span.resize(size_t(n));
  ConvertStraight(from + 2 * size_t(first), n, span.data());
  std::memcpy(to, span.data(), size_t(n) * 4);
}

void CPixelRows::ConvertScaled(const uint8_t* from, int start, int scale, int n, uint8_t* to) {
  if (n <= 0) return;
  if (scale <= 1) {
    Convert(from, start, n, to);
    return;
  }
  if (!straight) {
    scaledColumns.resize(size_t(n));
    for (int i = 0; i < n; ++i) scaledColumns[size_t(i)] = (start + i) / scale;
    ConvertGeneral(from, scaledColumns.data(), 0, n, to);
    return;
  }
  // Each picture pixel once, then copied `scale` times; the first may show
  // only its last copies and the last only its first.
  int first = start / scale, last = (start + n - 1) / scale;
  span.resize(size_t(last - first + 1));
  ConvertStraight(from + 2 * size_t(first), last - first + 1, span.data());
  const uint32_t* v = span.data();
  int head = std::min(scale - start % scale, n);
  for (int i = 0; i < head; ++i, to += 4) std::memcpy(to, v, 4);
  ++v;
  int whole = (n - head) / scale;
  if (scale == 2) {
    Spread<2>(v, whole, 2, to);  // the usual enlarged window, its copies unrolled
  } else {
    Spread<0>(v, whole, scale, to);
  }
  to += size_t(whole) * size_t(scale) * 4;
  v += whole;
  for (int i = head + whole * scale; i < n; ++i, to += 4) std::memcpy(to, v, 4);
}

void CPixelRows::ConvertMapped(const uint8_t* from, const int* columns, int n, uint8_t* to) {
  if (n <= 0) return;
  if (!straight) {
    ConvertGeneral(from, columns, 0, n, to);
    return;
  }
  auto [low, high] = std::minmax_element(columns, columns + n);
  int first = *low, last = *high;
  span.resize(size_t(last - first + 1));
  ConvertStraight(from + 2 * size_t(first), last - first + 1, span.data());
  for (int i = 0; i < n; ++i) std::memcpy(to + 4 * size_t(i), &span[size_t(columns[i] - first)], 4);
}

void CPixelRows::ConvertGeneral(const uint8_t* from, const int* columns, int first, int n, uint8_t* to) const {
  int bytes = std::clamp(format.bytesPerPixel, 1, 4);
  for (int i = 0; i < n; ++i) {
    Rgb c = ReadPixel(from, columns != nullptr ? columns[i] : first + i, bits);
    uint32_t v = format.map != nullptr ? format.map(format.mapContext, c.r, c.g, c.b) : 0;
    std::memcpy(to + size_t(i) * bytes, &v, size_t(bytes));  // little-endian hosts
  }
}
