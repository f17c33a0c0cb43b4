/*
 * Converts between RGBA images and .btm pictures of 5:6:5 pixels. PictureToBtm writes the header,
 * then fills each pixel by offset on a serpentine scan, with optional Floyd-Steinberg dithering
 * carried in two ErrorRow buffers that are swapped after each row. BtmToPicture checks the header
 * and the exact length, then expands each pixel back to RGB. It can optionally give pixel 0 full
 * transparency.
 */
#include "convert/picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "convert/convert_error.h"
#include "format/picture.h"
#include "video/image16.h"

namespace {

// Error still to be added to the pixels of one row, per channel; one spare
// pixel on each side so that the diffusion needs no edge tests.
struct ErrorRow {
  // Each row holds width + 2 slots of three floats. At(-1) and At(width) fall in the spare slots,
  // so error pushed past either edge is written there and never read.
  explicit ErrorRow(int width) : values(size_t(width + 2) * 3, 0.0f) {}
  float* At(int x) { return &values[size_t(x + 1) * 3]; }
  void Clear() { std::fill(values.begin(), values.end(), 0.0f); }
  std::vector<float> values;
};

}  // namespace

std::vector<uint8_t> PictureToBtm(const RgbaImage& image, const PictureOptions& options) {
  const int width = image.width, height = image.height;
  std::vector<uint8_t> out;
  AppendPictureHeader(out, uint16_t(width), uint16_t(height));
  // The buffer takes its full length up front so that pixels can be stored by offset in any order;
  // right-to-left rows depend on this.
  out.resize(PictureBytes(width, height));

  ErrorRow here(width), below(width);
  for (int y = 0; y < height; ++y) {
    // Serpentine: even rows run left to right, odd rows right to left, so
    // the error does not drift to one side.
    const bool forward = (y % 2) == 0;
    const int step = forward ? 1 : -1;
    for (int i = 0; i < width; ++i) {
      const int x = forward ? i : width - 1 - i;
      const uint8_t* p = image.At(x, y);
      uint16_t pixel = 0;
      // Alpha below 128, or an exact match with the key colour, makes the pixel 0.
      const bool keyed = p[3] < 128 || (options.key && Rgb{p[0], p[1], p[2]} == *options.key);
      if (!keyed) {
        float c[3] = {float(p[0]), float(p[1]), float(p[2])};
        // A partly transparent pixel is blended over the matte. For example, alpha 128 (a of about
        // 0.5) with red 200 over a matte red of 0 gives about 100. Without a matte, alpha is
        // ignored.
        if (options.matte && p[3] < 255) {
          const float a = p[3] / 255.0f;
          const uint8_t m[3] = {options.matte->r, options.matte->g, options.matte->b};
          for (int k = 0; k < 3; ++k) c[k] = c[k] * a + m[k] * (1.0f - a);
        }
        float want[3];
        const float* err = here.At(x);
        for (int k = 0; k < 3; ++k) {
          // The clamp stops accumulated error from pushing a channel outside 0..255 before
          // packing.
          want[k] = std::clamp(c[k] + (options.dither ? err[k] : 0.0f), 0.0f, 255.0f);
        }
        const uint16_t rounded = Pack565(want[0], want[1], want[2]);
        pixel = AvoidKey(rounded, want[0], want[1], want[2]);
        if (options.dither) {
          // The error is that of plain rounding: the step away from the key
          // is not paid back by the neighbours, or black areas would drift.
          const Rgb got = Expand565(rounded);
          const float e[3] = {want[0] - got.r, want[1] - got.g, want[2] - got.b};
          float* ahead = here.At(x + step);
          // x - step is the pixel behind in scan order, so on right-to-left rows the 3/16 and 1/16
          // shares land on mirrored sides.
          float* belowBehind = below.At(x - step);
          float* belowHere = below.At(x);
          float* belowAhead = below.At(x + step);
          for (int k = 0; k < 3; ++k) {
            // The weights 7, 3, 5 and 1 sixteenths add up to one, so the whole rounding error is
            // passed on to unvisited pixels.
            ahead[k] += e[k] * (7.0f / 16);
            belowBehind[k] += e[k] * (3.0f / 16);
            belowHere[k] += e[k] * (5.0f / 16);
            belowAhead[k] += e[k] * (1.0f / 16);
          }
        }
      }
      // The pixel is stored at its true x whatever the scan direction.
      StoreU16(out, PICTURE_HEADER_BYTES + (size_t(y) * width + x) * 2, pixel);
    }
    // After the swap, the error gathered for the next row becomes current, and the old row is
    // emptied to collect the error for the row after.
    std::swap(here, below);
    below.Clear();
  }
  return out;
}

RgbaImage BtmToPicture(std::vector<uint8_t> bytes, bool keyTransparent, const std::string& name) {
  PictureHeader header;
  if (!LoadPictureHeader(bytes, header)) throw FileError(name, "too short for a .btm picture");
  const int width = header.width;
  const int height = header.height;
  const size_t expected = PictureBytes(width, height);
  // A picture with no pixels is refused before the length check, which it could otherwise pass
  // with a header alone.
  if (width == 0 || height == 0) throw FileError(name, "picture of no pixels");
  if (bytes.size() != expected) {
    throw FileError(name, std::to_string(bytes.size()) + " bytes, but a " +
                              std::to_string(width) + " x " + std::to_string(height) +
                              " picture takes " + std::to_string(expected));
  }
  const Image16 view = ImageFromBytes(bytes.data(), int64_t(bytes.size()));
  RgbaImage image;
  image.width = view.width;
  image.height = view.height;
  image.hasAlpha = keyTransparent;
  image.rgba.resize(size_t(view.width) * view.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint16_t pixel = view.pixels[size_t(y) * view.width + x];
      const Rgb c = Expand565(pixel);
      uint8_t* q = image.At(x, y);
      q[0] = c.r;
      q[1] = c.g;
      q[2] = c.b;
      // With keyTransparent, a 0 pixel becomes fully transparent and hasAlpha reports this; every
      // other pixel is opaque.
      q[3] = (pixel == 0 && keyTransparent) ? 0 : 255;
    }
  }
  return image;
}
