/*
 * Appends grow the vector one byte at a time, lowest byte first. Stores overwrite bytes in place
 * and check the bounds before writing any, so a failed store changes nothing.
 */
#include "format/byte_writer.h"

void AppendU8(std::vector<uint8_t>& out, uint32_t value) { out.push_back(uint8_t(value)); }

void AppendU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The bits are written unchanged: -1 becomes FF FF FF FF.
void AppendS32(std::vector<uint8_t>& out, int32_t value) { AppendU32(out, uint32_t(value)); }

void AppendField(std::vector<uint8_t>& out, std::string_view text, size_t width) {
  // A longer text is cut at `width`, and a text exactly `width` long gets no NUL.
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

bool StoreU16(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
  // The first test keeps bytes.size() - offset from wrapping around when offset lies past the end.
  if (offset > bytes.size() || bytes.size() - offset < 2) return false;
  bytes[offset] = uint8_t(value);
  bytes[offset + 1] = uint8_t(value >> 8);
  return true;
}

bool StoreU32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return false;
  for (size_t i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
  return true;
}

bool StoreS32(std::span<uint8_t> bytes, size_t offset, int32_t value) {
  return StoreU32(bytes, offset, uint32_t(value));
}
