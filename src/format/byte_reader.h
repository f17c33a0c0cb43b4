// CByteReader: little-endian values read from bytes that someone else holds.
// Every read is checked against the size of those bytes: a value that does
// not lie wholly inside them is not read. Offsets are 64-bit and may be
// negative, so that offsets taken from damaged files need no checks of
// their own before they are used.
#pragma once

#include <cstdint>
#include <span>

class CByteReader {
 public:
  CByteReader() = default;
  explicit CByteReader(std::span<const uint8_t> bytes) : bytes(bytes) {}

  size_t Size() const { return bytes.size(); }
  // True when the `count` bytes from `offset` all lie inside.
  bool Holds(int64_t offset, int64_t count) const {
    return offset >= 0 && count >= 0 && offset <= int64_t(bytes.size()) &&
           count <= int64_t(bytes.size()) - offset;
  }

  // The value at `offset`: true, or false with `value` unchanged when its
  // bytes do not all lie inside.
  bool ReadU8(int64_t offset, uint8_t& value) const;
  bool ReadU16(int64_t offset, uint16_t& value) const;
  bool ReadU32(int64_t offset, uint32_t& value) const;
  bool ReadS32(int64_t offset, int32_t& value) const;

  // The value at `offset`, or 0 when it does not lie inside: for fields of
  // a record whose whole size has been checked already.
  uint8_t U8(int64_t offset) const;
  uint16_t U16(int64_t offset) const;
  uint32_t U32(int64_t offset) const;
  int32_t S32(int64_t offset) const;

  // The `count` bytes from `offset`; empty when they do not all lie inside.
  std::span<const uint8_t> Span(int64_t offset, int64_t count) const;
  // The bytes from `offset` to the end; empty when it lies outside.
  std::span<const uint8_t> From(int64_t offset) const;

 private:
  std::span<const uint8_t> bytes;
};
