// The XM writer's stores onto the end of a byte vector, and into a place
// already written (for sizes known only after their contents): the shared
// little-endian writer under the names the writer uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "format/byte_writer.h"

inline void PutU8(std::vector<std::uint8_t>& out, unsigned value) { AppendU8(out, value); }
inline void PutU16(std::vector<std::uint8_t>& out, unsigned value) { AppendU16(out, value); }
inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) { AppendU32(out, value); }

inline void StoreU16At(std::vector<std::uint8_t>& out, std::size_t at, unsigned value) {
  StoreU16(out, at, value);
}

// A text field of fixed width: the text's first `width` bytes, padded with
// NULs.
inline void PutText(std::vector<std::uint8_t>& out, std::string_view text, std::size_t width) {
  AppendField(out, text, width);
}
