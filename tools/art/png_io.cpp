/*
 * Moves pixels between memory and PNG files through libpng's simplified png_image interface.
 * WritePng checks that the buffer holds exactly width × height × channels bytes before libpng sees
 * it, and ReadPng has libpng convert whatever the file holds into 8-bit RGBA.
 */
#include "png_io.h"

#include <png.h>

#include <cstring>

namespace vetra::art {

bool WritePng(const std::string& path, int width, int height, bool alpha,
              std::span<const uint8_t> pixels, std::string* error) {
  const size_t channels = alpha ? 4 : 3;
  // Example: a 24×24 RGBA picture needs 24·24·4 = 2304 bytes, and any other count is refused
  // before libpng is called.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * channels) {
    if (error) *error = "picture size does not match its pixels";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
  if (!ok) {
    if (error) *error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

std::optional<PngImage> ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  PngImage out;
  // Read before the format is overwritten below, so alpha reports the file's own channels, not the
  // converted ones.
  out.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace vetra::art
