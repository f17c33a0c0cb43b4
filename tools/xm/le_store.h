// Little-endian stores onto the end of a byte vector, and into a place
// already written (for sizes known only after their contents).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

inline void PutU8(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
}

inline void PutU16(std::vector<std::uint8_t>& out, unsigned value) {
  PutU8(out, value);
  PutU8(out, value >> 8);
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFFu);
  PutU16(out, value >> 16);
}

inline void StoreU16At(std::vector<std::uint8_t>& out, std::size_t at, unsigned value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFFu);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
}

// A text field of fixed width: the text's first `width` bytes, padded with
// NULs.
inline void PutText(std::vector<std::uint8_t>& out, std::string_view text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
  }
}
