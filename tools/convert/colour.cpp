/*
 * Converts the converters' colours: "#rrggbb" text to Rgb, Rgb to 5:6:5 pixels with per-channel
 * rounding, and pixels back to Rgb by bit repetition. It also keeps a pixel off the transparent
 * key 0 and blends two colours.
 */
#include "convert/colour.h"

#include <algorithm>
#include <cmath>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value is clamped, then scaled to 0..maxLevel and rounded. For example, 128 at a maxLevel of
// 31 is 15.56, which rounds to 16.
int Quantise(float v, int maxLevel) {
  float level = std::clamp(v, 0.0f, 255.0f) * float(maxLevel) / 255.0f;
  return int(std::lround(level));
}

float Distance2(Rgb a, float r, float g, float b) {
  float dr = a.r - r, dg = a.g - g, db = a.b - b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

std::optional<Rgb> ParseColour(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  uint8_t v[3];
  for (int i = 0; i < 3; ++i) {
    int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For example, "ff" gives 15 * 16 + 15 = 255.
    v[i] = uint8_t(hi * 16 + lo);
  }
  return Rgb{v[0], v[1], v[2]};
}

uint16_t Pack565(float r, float g, float b) {
  // White, 255 in each channel, packs to 31 << 11 | 63 << 5 | 31 = 0xFFFF.
  return uint16_t((Quantise(r, 31) << 11) | (Quantise(g, 63) << 5) | Quantise(b, 31));
}

Rgb Expand565(uint16_t pixel) {
  // For example, a red field of 0x10 expands to (16 << 3) | (16 >> 2) = 132.
  int r = (pixel >> 11) & 0x1F, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
  return Rgb{uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)),
             uint8_t((b << 3) | (b >> 2))};
}

uint16_t AvoidKey(uint16_t pixel, float r, float g, float b) {
  // Only the exact key is replaced. Squared RGB distances pick the nearer dark step, and a tie
  // goes to green.
  if (pixel != 0) return pixel;
  return Distance2(Expand565(PIXEL_DARK_BLUE), r, g, b) <
                 Distance2(Expand565(PIXEL_DARK_GREEN), r, g, b)
             ? PIXEL_DARK_BLUE
             : PIXEL_DARK_GREEN;
}

Rgb Mix(Rgb a, Rgb b, float t) {
  auto one = [t](uint8_t x, uint8_t y) {
    // The result is clamped, so t outside 0..1 saturates. For example, 0 and 255 at t = 0.5 give
    // 127.5, which rounds to 128.
    return uint8_t(std::lround(std::clamp(x + (y - x) * t, 0.0f, 255.0f)));
  };
  return Rgb{one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)};
}
