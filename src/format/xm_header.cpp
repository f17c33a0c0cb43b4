/*
 * Validates an XM module header. The length check comes first, so every fixed-offset read stays in
 * range. All fields are read into `header` before the signature, marker, version and instrument
 * checks, so a caller sees the values read even when a later check fails.
 */
#include "format/xm_header.h"

#include <algorithm>

#include "format/byte_reader.h"

namespace xm {

HeaderProblem CheckHeader(std::span<const uint8_t> bytes, Header& header) {
  if (bytes.size() < HEADER_BYTES) return HeaderProblem::SHORT;
  const CByteReader r(bytes);
  header.version = r.U16(VERSION_OFFSET);
  header.songLength = r.U16(SONG_LENGTH_OFFSET);
  header.restart = r.U16(RESTART_OFFSET);
  header.channels = r.U16(CHANNELS_OFFSET);
  header.patterns = r.U16(PATTERNS_OFFSET);
  header.instruments = r.U16(INSTRUMENTS_OFFSET);
  if (!std::equal(SIGNATURE.begin(), SIGNATURE.end(), bytes.begin(),
                  [](char a, uint8_t b) { return uint8_t(a) == b; })) {
    return HeaderProblem::SIGNATURE;
  }
  if (bytes[MARKER_OFFSET] != MARKER) return HeaderProblem::MARKER;
  if (header.version < MIN_VERSION) return HeaderProblem::VERSION;
  if (header.instruments == 0) return HeaderProblem::NO_INSTRUMENTS;
  return HeaderProblem::NONE;
}

}  // namespace xm
