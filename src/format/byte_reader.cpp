/*
 * Each typed read first asks Holds whether all its bytes lie inside, then builds the value lowest
 * byte first. The short-named forms wrap these and give 0 on failure.
 */
#include "format/byte_reader.h"

bool CByteReader::ReadU8(int64_t offset, uint8_t& value) const {
  if (!Holds(offset, 1)) return false;
  value = bytes[size_t(offset)];
  return true;
}

bool CByteReader::ReadU16(int64_t offset, uint16_t& value) const {
  if (!Holds(offset, 2)) return false;
  const uint8_t* p = bytes.data() + offset;
  // Example: bytes 34 12 give 0x1234. Promotion to int keeps p[1] << 8 from losing bits before the
  // cast.
  value = uint16_t(p[0] | (p[1] << 8));
  return true;
}

bool CByteReader::ReadU32(int64_t offset, uint32_t& value) const {
  if (!Holds(offset, 4)) return false;
  const uint8_t* p = bytes.data() + offset;
  // Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more shifted by 24
  // stays unsigned.
  value = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  return true;
}

bool CByteReader::ReadS32(int64_t offset, int32_t& value) const {
  uint32_t u = 0;
  if (!ReadU32(offset, u)) return false;
  // Same bits, reinterpreted: FF FF FF FF reads as -1, the end mark of page record lists.
  value = int32_t(u);
  return true;
}

uint8_t CByteReader::U8(int64_t offset) const {
  uint8_t value = 0;
  ReadU8(offset, value);
  return value;
}

uint16_t CByteReader::U16(int64_t offset) const {
  uint16_t value = 0;
  ReadU16(offset, value);
  return value;
}

uint32_t CByteReader::U32(int64_t offset) const {
  uint32_t value = 0;
  ReadU32(offset, value);
  return value;
}

int32_t CByteReader::S32(int64_t offset) const {
  int32_t value = 0;
  ReadS32(offset, value);
  return value;
}

std::span<const uint8_t> CByteReader::Span(int64_t offset, int64_t count) const {
  if (!Holds(offset, count)) return {};
  return bytes.subspan(size_t(offset), size_t(count));
}

std::span<const uint8_t> CByteReader::From(int64_t offset) const {
  // Unlike Span, an offset equal to the size counts as outside; the result is empty either way.
  if (offset < 0 || offset >= int64_t(bytes.size())) return {};
  return bytes.subspan(size_t(offset));
}
