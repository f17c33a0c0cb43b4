/*
 * Saves a frame as a PNG file. FrameToRgb turns 15-, 16-, 24- or 32-bit pixels into packed 8-bit
 * red, green and blue rows, CreateNext claims the lowest free numbered name in the folder, and
 * SaveScreenshot writes the rows there through libpng's simplified API, deleting the file again
 * when the write or close fails.
 */
#include "machine/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int MAX_NUMBER = 9999;

// Widens a channel to 8 bits by copying its top bits into the low ones, so the full range reaches
// 255: Widen5 gives 31 -> 248|7 = 255 and 16 -> 128|4 = 132.
uint8_t Widen5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }
uint8_t Widen6(unsigned v) { return uint8_t((v << 2) | (v >> 4)); }

// Creates the first free vetra-NNNN.png in `folder`; -1 when none could be.
int CreateNext(const std::filesystem::path& folder, std::string& name, std::string& why) {
  for (int n = 1; n <= MAX_NUMBER; ++n) {
    char file[32];
    std::snprintf(file, sizeof file, "vetra-%04d.png", n);
    std::string path = (folder / file).string();
    // O_EXCL makes the existence test and the creation one step, so an existing file is never
    // overwritten; it fails with EEXIST and the next number is tried.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      name = file;
      return fd;
    }
    if (errno != EEXIST) {
      why = path + ": " + std::strerror(errno);
      return -1;
    }
  }
  why = "vetra-0001.png to vetra-9999.png all exist";
  return -1;
}

}  // namespace

std::vector<uint8_t> FrameToRgb(const DisplayFrame& f) {
  std::vector<uint8_t> rgb;
  if (f.pixels == nullptr || f.width <= 0 || f.height <= 0) return rgb;
  rgb.resize(size_t(f.width) * f.height * 3);
  uint8_t* out = rgb.data();
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* row = f.pixels + size_t(f.pitch) * y;
    for (int x = 0; x < f.width; ++x, out += 3) {
      switch (f.bitsPerPixel) {
        case 15:
        case 16: {
          // Two bytes, low one first. At 16 bits red is the top 5 bits and green 6 (0xF800 gives
          // 255, 0, 0); at 15 bits red starts at bit 10.
          unsigned p = unsigned(row[x * 2]) | unsigned(row[x * 2 + 1]) << 8;
          if (f.bitsPerPixel == 16) {
            out[0] = Widen5(p >> 11 & 0x1F);
            out[1] = Widen6(p >> 5 & 0x3F);
          } else {
            out[0] = Widen5(p >> 10 & 0x1F);
            out[1] = Widen5(p >> 5 & 0x1F);
          }
          out[2] = Widen5(p & 0x1F);
          break;
        }
        case 24:
        case 32: {
          // Bytes blue, green, red (and an unused fourth).
          const uint8_t* p = row + size_t(x) * (f.bitsPerPixel / 8);
          out[0] = p[2];
          out[1] = p[1];
          out[2] = p[0];
          break;
        }
        default:
          out[0] = out[1] = out[2] = 0;
          break;
      }
    }
  }
  return rgb;
}

bool SaveScreenshot(const DisplayFrame& frame, const std::filesystem::path& folder,
                    std::string& name, std::string& why) {
  std::vector<uint8_t> rgb = FrameToRgb(frame);
  if (rgb.empty()) {
    why = "no picture on the screen";
    return false;
  }
  int fd = CreateNext(folder, name, why);
  if (fd < 0) return false;
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    why = std::strerror(errno);
    close(fd);
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(frame.width);
  image.height = png_uint_32(frame.height);
  image.format = PNG_FORMAT_RGB;
  bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  if (!written) why = image.message;
  // Buffered data reaches the file only on fclose, so a failed close also fails the save unless a
  // write error is already reported.
  if (std::fclose(file) != 0 && written) {
    written = false;
    why = std::strerror(errno);
  }
  if (!written) {
    std::error_code ignored;
    std::filesystem::remove(folder / name, ignored);
  }
  return written;
}
