// Colours for the picture generator: straight RGB in 0..1 (sRGB values, blended as
// they stand, the way the pictures are shown on a 16-bit screen).
#pragma once

#include <algorithm>
#include <cstdint>

struct RgbF {
  float r = 0, g = 0, b = 0;
};

// A colour with straight (not premultiplied) alpha, as paints hand it out.
struct RgbaF {
  float r = 0, g = 0, b = 0, a = 1;
};

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// 0xRRGGBB
constexpr RgbF Hex(uint32_t rgb) {
  return RgbF{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
             static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
             static_cast<float>(rgb & 0xFF) / 255.0f};
}

// The colour that a 16-bit 5:6:5 pixel shows, so that palette colours survive the
// pack's conversion unchanged.
constexpr RgbF From565(uint16_t v) {
  return RgbF{static_cast<float>((v >> 11) & 31) / 31.0f,
             static_cast<float>((v >> 5) & 63) / 63.0f,
             static_cast<float>(v & 31) / 31.0f};
}

inline RgbF Mix(RgbF a, RgbF b, float t) {
  return RgbF{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline RgbF Lighten(RgbF c, float t) { return Mix(c, RgbF{1, 1, 1}, t); }
inline RgbF Darken(RgbF c, float t) { return Mix(c, RgbF{0, 0, 0}, t); }

inline RgbaF WithAlpha(RgbF c, float a) { return RgbaF{c.r, c.g, c.b, a}; }

// Hue 0..1, saturation and value 0..1.
RgbF Hsv(float h, float s, float v);
