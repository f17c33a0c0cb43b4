// UTF-8 decoding for the converters' text sources.
#pragma once

#include <cstddef>
#include <string_view>

// Decodes the character at text[at], advancing `at` past it. Gives -1 (and
// advances one byte) for a malformed or overlong sequence or a surrogate.
inline long DecodeUtf8Strict(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  if (first < 0x80) {
    ++at;
    return first;
  }
  int extra;
  long cp;
  long least;
  if ((first & 0xE0) == 0xC0) {
    extra = 1, cp = first & 0x1F, least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    extra = 2, cp = first & 0x0F, least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    extra = 3, cp = first & 0x07, least = 0x10000;
  } else {
    ++at;
    return -1;
  }
  if (at + size_t(extra) >= text.size()) {
    ++at;
    return -1;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return -1;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++at;
    return -1;
  }
  at += size_t(extra) + 1;
  return cp;
}
