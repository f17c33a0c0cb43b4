// A picture (.btm): width (u16), height (u16), then width x height pixels
// (u16) row by row from the top, all little-endian, in the screen's 5:6:5
// format; pixel 0 is the colour key of transparent sprites. The reader uses
// the pixels in place; the header is read here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "format/byte_reader.h"
#include "format/byte_writer.h"

inline constexpr int PICTURE_HEADER_BYTES = 4;

struct PictureHeader {
  uint16_t width = 0;
  uint16_t height = 0;
};

// The size the header gives; false when `bytes` is too short to hold one.
inline bool LoadPictureHeader(std::span<const uint8_t> bytes, PictureHeader& header) {
  CByteReader reader(bytes);
  if (!reader.Holds(0, PICTURE_HEADER_BYTES)) return false;
  header.width = reader.U16(0);
  header.height = reader.U16(2);
  return true;
}

// The bytes a whole picture of that size takes, header included.
constexpr uint64_t PictureBytes(uint32_t width, uint32_t height) {
  return PICTURE_HEADER_BYTES + 2 * uint64_t(width) * height;
}

// Appends the header of a picture of that size.
inline void AppendPictureHeader(std::vector<uint8_t>& out, uint16_t width, uint16_t height) {
  AppendU16(out, width);
  AppendU16(out, height);
}
