/*
 * Turns a premultiplied float canvas into 8-bit RGB or RGBA bytes. Each channel is quantised to
 * 5:6:5 levels, with optional ordered dithering, and then widened back to 8 bits. SavePicture
 * copies those bytes into a 4-channel image and passes it to WritePng.
 */
#include "art/export.h"

#include <cmath>

#include "convert/png_file.h"

namespace {

// 8 x 8 Bayer matrix, thresholds (i + 0.5) / 64.
constexpr int BAYER[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Adds the threshold to the scaled value and floors it. For example, 0.5 on 31 levels with
// threshold 0.5 gives floor(16.0), which is 16.
int Level(float v, int maxLevel, float threshold) {
  const float scaled = Clamp01(v) * static_cast<float>(maxLevel);
  const int q = static_cast<int>(std::floor(scaled + threshold));
  return std::min(std::max(q, 0), maxLevel);
}

// Replicates the top bits into the low bits, so 31 becomes 255, 16 becomes 132 and 63 on six bits
// becomes 255.
uint8_t Expand5(int v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t Expand6(int v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

}  // namespace

// A threshold of 0.5 rounds each channel to its nearest level.
uint16_t To565(RgbF c) {
  const int r = Level(c.r, 31, 0.5f), g = Level(c.g, 63, 0.5f), b = Level(c.b, 31, 0.5f);
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

std::vector<uint8_t> ExportPixels(const CCanvas& c, const ExportOptions& options) {
  const size_t channels = options.alpha ? 4 : 3;
  std::vector<uint8_t> out(static_cast<size_t>(c.Width()) * c.Height() * channels, 0);
  size_t o = 0;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x, o += channels) {
      const RgbaF& p = c.At(x, y);
      RgbF col;
      if (options.alpha) {
        // With alpha, pixels below the threshold are skipped and keep all-zero bytes.
        if (p.a < options.threshold) continue;  // stays 0, 0, 0, 0
        if (options.matte) {
          // Adding matte times 1 - a to the premultiplied colour composites the pixel over the
          // matte colour.
          const float k = 1.0f - std::min(p.a, 1.0f);
          col = RgbF{p.r + options.matte->r * k, p.g + options.matte->g * k,
                    p.b + options.matte->b * k};
        } else {
          col = RgbF{p.r / p.a, p.g / p.a, p.b / p.a};
        }
      } else {
        col = RgbF{p.r, p.g, p.b};  // premultiplied: over black where not opaque
      }
      // Thresholds stay inside (0, 1) so that exact levels never move.
      const float t = options.dither
                          ? (static_cast<float>(BAYER[(y + options.originY) & 7][(x + options.originX) & 7]) + 0.5f) / 64.0f * 0.96f + 0.02f
                          : 0.5f;
      // Bayer entry 0 gives threshold 0.0275, and entry 63 gives 0.9725.
      int r = Level(col.r, 31, t), g = Level(col.g, 63, t), b = Level(col.b, 31, t);
      // No exported pixel has all three colour channels at zero; pure black becomes the smallest
      // green step.
      if (r == 0 && g == 0 && b == 0) g = 1;
      out[o] = Expand5(r);
      out[o + 1] = Expand6(g);
      out[o + 2] = Expand5(b);
      // Every pixel that is kept is written fully opaque, so exported alpha is either 0 or 255.
      if (options.alpha) out[o + 3] = 255;
    }
  return out;
}

void SavePicture(const CCanvas& c, const ExportOptions& options, const std::string& path) {
  const std::vector<uint8_t> pixels = ExportPixels(c, options);
  const size_t channels = options.alpha ? 4 : 3;
  RgbaImage image;
  image.width = c.Width();
  image.height = c.Height();
  image.hasAlpha = options.alpha;
  // The image is pre-filled with 255, so RGB exports get an opaque fourth channel.
  image.rgba.assign(static_cast<size_t>(c.Width()) * c.Height() * 4, 255);
  for (size_t i = 0, n = image.rgba.size() / 4; i < n; ++i) {
    for (size_t k = 0; k < channels; ++k) image.rgba[i * 4 + k] = pixels[i * channels + k];
  }
  WritePng(path, image);
}
