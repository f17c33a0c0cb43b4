// The header of an XM module (Extended Module, version 1.04 and later): the
// fields the music loader reads before it hands the module to the player, and
// the one check of them that the reader's loader and the tools' check share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace xm {

inline constexpr std::string_view SIGNATURE = "Extended Module: ";
inline constexpr size_t NAME_OFFSET = 17;
inline constexpr size_t NAME_LENGTH = 20;
inline constexpr size_t MARKER_OFFSET = 37;
inline constexpr uint8_t MARKER = 0x1A;
inline constexpr size_t VERSION_OFFSET = 58;
inline constexpr uint16_t MIN_VERSION = 0x0104;
inline constexpr size_t SONG_LENGTH_OFFSET = 64;
inline constexpr size_t RESTART_OFFSET = 66;
inline constexpr size_t CHANNELS_OFFSET = 68;
inline constexpr size_t PATTERNS_OFFSET = 70;
inline constexpr size_t INSTRUMENTS_OFFSET = 72;
inline constexpr size_t HEADER_BYTES = 74;  // through the instrument count

enum class HeaderProblem {
  NONE,
  SHORT,           // fewer than HEADER_BYTES bytes
  SIGNATURE,       // not SIGNATURE at the start
  MARKER,          // no MARKER at MARKER_OFFSET
  VERSION,         // older than MIN_VERSION
  NO_INSTRUMENTS,  // an instrument count of 0
};

struct Header {
  uint16_t version = 0;
  uint16_t songLength = 0;
  uint16_t restart = 0;
  uint16_t channels = 0;
  uint16_t patterns = 0;
  uint16_t instruments = 0;
};

// Checks the header at the start of `bytes` and reads its fields into
// `header` (as far as they are there).
HeaderProblem CheckHeader(std::span<const uint8_t> bytes, Header& header);

}  // namespace xm
