/*
 * Saves the shown frame as a PNG. FrameToRgb converts each pixel row through CPixelRows set up for
 * a packed 3-byte RGB target. CreateNext claims a file name with an exclusive create.
 * SaveScreenshot hands the open descriptor to libpng's simplified writer and removes the file
 * again if writing or closing fails.
 */
#include "hosts/desktop/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/shown.h"
#include "hosts/pixel_rows.h"

namespace {

constexpr int MAX_NUMBER = 9999;

// A pixel as the bytes red, green and blue.
uint32_t RgbBytes(const void*, uint8_t r, uint8_t g, uint8_t b) {
  // Red goes in the low byte, green in bits 8-15 and blue in bits 16-23.
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// Creates the first free vetra-NNNN.png in `folder`; -1 when none could be.
int CreateNext(const std::filesystem::path& folder, std::string& name, std::string& why) {
  for (int n = 1; n <= MAX_NUMBER; ++n) {
    char file[32];
    std::snprintf(file, sizeof file, "vetra-%04d.png", n);
    std::string path = (folder / file).string();
    // With O_EXCL the create fails with EEXIST when the name is taken. Testing for the name and
    // claiming it are then one step, and the loop moves on to the next number.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      name = file;
      return fd;
    }
    // Any other error, such as no permission or a missing folder, would repeat for every number,
    // so the search stops at the first one.
    if (errno != EEXIST) {
      why = Shown(folder / file) + ": " + std::strerror(errno);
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
  WindowPixelFormat bytes;
  bytes.bytesPerPixel = 3;
  bytes.map = RgbBytes;
  CPixelRows rows;
  rows.Prepare(bytes, f.bitsPerPixel);
  for (int y = 0; y < f.height; ++y) {
    rows.Convert(f.pixels + size_t(f.pitch) * y, 0, f.width, rgb.data() + size_t(f.width) * 3 * y);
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
  // Once fdopen succeeds, the stream owns the descriptor and fclose closes it. Only a failed
  // fdopen leaves the descriptor to close by hand.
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
  // A row stride of 0 lets libpng take width times 3 bytes per row, which matches the packed
  // buffer that FrameToRgb builds.
  bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  if (!written) why = image.message;
  // A failed fclose can mean buffered bytes never reached the file. It counts only when writing
  // succeeded, so libpng's own message is kept otherwise.
  if (std::fclose(file) != 0 && written) {
    written = false;
    why = std::strerror(errno);
  }
  if (!written) {
    std::error_code ignored;
    // `name` was set by CreateNext, so this removes only the file this call created.
    std::filesystem::remove(folder / name, ignored);
  }
  return written;
}
