/*
 * Makes reproducible test contents: each generator seeds its own mt19937, so the same seed always
 * gives the same bytes. TextBytes strings together words from a fixed list, NoiseBytes takes one
 * random byte per draw, and PictureBytes makes 5:6:5 gradients with a little noise.
 */
#include "support/sample_bytes.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <string_view>

std::vector<uint8_t> TextBytes(size_t count, uint32_t seed) {
  static constexpr std::string_view kWords[] = {"the ",   "reader ", "turns ",    "a ",
                                                "page ",  "of ",     "magazine ", "music ",
                                                "plays ", "\n",      "and ",      "link "};
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  out.reserve(count);
  // The last word is cut at count. For example, count 5 with "reader " drawn first gives "reade".
  while (out.size() < count) {
    std::string_view w = kWords[rng() % std::size(kWords)];
    for (char c : w) {
      if (out.size() < count) out.push_back(uint8_t(c));
    }
  }
  return out;
}

std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(count);
  // Each byte is the low 8 bits of a 32-bit draw.
  for (uint8_t& b : out) b = uint8_t(rng());
  return out;
}

std::vector<uint8_t> PictureBytes(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size_t(width) * size_t(height) * 2);
  size_t at = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Three gradients at different angles, and noise of about one step in
      // a third of the pixels.
      int r = (x * 31) / width;
      // Because x < width, red reaches at most 30. Green reaches at most 62, and blue runs from 31
      // down to no less than 1; for a 64-pixel-wide picture, x = 63 gives red 30.
      int g = ((x + y) * 63) / (width + height);
      int b = 31 - (y * 31) / height;
      if (rng() % 3 == 0) {
        // n is -1, 0 or 1. Blue moves against red and green, and the clamps keep each channel
        // within its 5 or 6 bits.
        int n = int(rng() % 3) - 1;
        r = std::clamp(r + n, 0, 31);
        g = std::clamp(g + n, 0, 63);
        b = std::clamp(b - n, 0, 31);
      }
      // Red takes the top 5 bits, green the middle 6 and blue the low 5, and each pixel is stored
      // low byte first.
      uint16_t pixel = uint16_t((r << 11) | (g << 5) | b);
      out[at++] = uint8_t(pixel);
      out[at++] = uint8_t(pixel >> 8);
    }
  }
  return out;
}
