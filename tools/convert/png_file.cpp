/*
 * Reads PNG bytes through libpng's simplified interface into 8-bit RGBA, and writes RGBA pictures
 * back as PNG. ReadPng loads the file and passes it to ReadPngBytes. That function checks the
 * signature, reads the header and refuses bad sizes before any pixel buffer is allocated, then has
 * libpng convert every colour type to RGBA. WritePng drops the alpha channel when the picture has
 * none. It encodes in memory twice, first to learn the size and then to fill a buffer of that
 * size, and hands the bytes to WriteFileBytes.
 */
#include "convert/png_file.h"

#include <png.h>

#include <cstring>

#include "convert/convert_error.h"
#include "files/safe_read.h"
#include "files/safe_write.h"

namespace {

// .btm sizes are 16-bit; the pixel count is limited as well, so that a
// header can never make us ask for gigabytes.
constexpr png_uint_32 MAX_SIDE = 65535;
// 1 << 24 is 16,777,216 pixels, for example 4096 x 4096, so the RGBA buffer is at most 64 MiB.
constexpr uint64_t MAX_PIXELS = uint64_t(1) << 24;

}  // namespace

bool IsPng(const std::vector<uint8_t>& bytes) {
  // The size test comes first, so png_sig_cmp never reads past a buffer shorter than the 8
  // signature bytes.
  return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

RgbaImage ReadPngBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
  if (!IsPng(bytes)) throw FileError(name, "not a PNG file");
  png_image png;
  // The simplified interface wants a zeroed png_image with only its version set before the first
  // call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    throw FileError(name, std::string("damaged PNG: ") + png.message);
  }
  // The product is taken in 64 bits, because 65535 * 65535 would overflow 32. Empty pictures are
  // refused as well.
  if (png.width == 0 || png.height == 0 || png.width > MAX_SIDE || png.height > MAX_SIDE ||
      uint64_t(png.width) * png.height > MAX_PIXELS) {
    // The state from png_image_begin_read_from_memory is released before throwing.
    png_image_free(&png);
    throw FileError(name, "picture of " + std::to_string(png.width) + " x " +
                              std::to_string(png.height) + " pixels is too large");
  }
  RgbaImage image;
  image.width = int(png.width);
  image.height = int(png.height);
  // The file's own format is noted here, before it is replaced by RGBA just below.
  image.hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = PNG_FORMAT_RGBA;
  // With the format now RGBA, PNG_IMAGE_SIZE is width * height * 4. The row stride of 0 passed
  // next means tightly packed rows from the top.
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    std::string message = png.message;
    png_image_free(&png);
    throw FileError(name, "damaged PNG: " + message);
  }
  return image;
}

RgbaImage ReadPng(const std::string& path) { return ReadPngBytes(ReadFileBytes(path), path); }

void WritePng(const std::string& path, const RgbaImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGBA;
  const void* pixels = image.rgba.data();
  std::vector<uint8_t> rgb;
  if (!image.hasAlpha) {
    // Drop the alpha channel, which would say nothing.
    rgb.resize(size_t(image.width) * image.height * 3);
    // Copies the first three bytes (R, G, B) of each 4-byte pixel.
    for (size_t i = 0, n = size_t(image.width) * image.height; i < n; ++i) {
      std::memcpy(&rgb[i * 3], &image.rgba[i * 4], 3);
    }
    png.format = PNG_FORMAT_RGB;
    pixels = rgb.data();
  }
  png_alloc_size_t size = 0;
  // The null buffer makes this call only report the needed size in `size`. The second call fills
  // `out`, and the resize keeps the length actually written.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr)) {
    throw FileError(path, std::string("cannot encode PNG: ") + png.message);
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr)) {
    throw FileError(path, std::string("cannot encode PNG: ") + png.message);
  }
  out.resize(size);
  WriteFileBytes(path, out);
}
