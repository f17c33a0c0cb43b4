// Image16: a hi-colour picture in the screen's 5:6:5 format, laid out in
// memory as in .btm files (format/picture.h); pixel 0 is the colour key of
// transparent sprites.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/picture.h"

static_assert(std::endian::native == std::endian::little,
              "pictures are used in place as little-endian pixels");

// A view of a picture: its size and its pixels where they lie.
struct Image16 {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t* pixels = nullptr;  // width * height, row by row
};

// The picture laid out in `size` bytes at `bytes`, its pixels used in place.
// A header that promises more rows than the bytes hold is cut to the rows
// that are there; fewer than 4 bytes give an empty picture.
inline Image16 ImageFromBytes(uint8_t* bytes, int64_t size) {
  Image16 image;
  PictureHeader header;
  if (bytes == nullptr || size < 0 || !LoadPictureHeader({bytes, size_t(size)}, header)) return image;
  uint16_t width = header.width;
  uint16_t height = header.height;
  if (width == 0) return image;
  int64_t rows = (size - PICTURE_HEADER_BYTES) / (2 * int64_t(width));
  image.width = width;
  image.height = uint16_t(rows < height ? rows : height);
  image.pixels = image.height > 0 ? reinterpret_cast<uint16_t*>(bytes + PICTURE_HEADER_BYTES) : nullptr;
  if (image.height == 0) image.width = 0;
  return image;
}

// A picture that owns its pixels (the page view's images, test pictures).
class COwnedImage {
 public:
  COwnedImage(uint16_t width, uint16_t height)
      : store(size_t(width) * height, 0) {
    image.width = width;
    image.height = height;
    image.pixels = store.data();
  }
  COwnedImage(const COwnedImage&) = delete;
  COwnedImage& operator=(const COwnedImage&) = delete;

  Image16* Get() { return &image; }
  const Image16* Get() const { return &image; }
  uint16_t& At(int x, int y) { return store[size_t(y) * image.width + size_t(x)]; }
  void Clear() { std::fill(store.begin(), store.end(), uint16_t(0)); }

 private:
  std::vector<uint16_t> store;
  Image16 image;
};
