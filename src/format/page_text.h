// The bytes of a page's text stream that mean something of their own; every
// other byte (00, 01, 08, 0A to 0C, 0E to FE) draws its glyph in the current
// font and advances the pen. There is no automatic line break: the text
// carries its own, and 0A is a glyph like any other.
#pragma once

#include <cstdint>

#include "format/font_format.h"

// Select font 1 to 5.
inline constexpr uint8_t TEXT_FONT_CODES[FONT_COUNT] = {0x02, 0x03, 0x04, 0x06, 0x07};
inline constexpr uint8_t TEXT_NOTHING = 0x05;  // passed over
inline constexpr uint8_t TEXT_SKIP = 0x09;     // passed over with the four bytes after it
inline constexpr int TEXT_SKIP_BYTES = 4;
inline constexpr uint8_t TEXT_BREAK = 0x0D;    // the pen goes to the next line's start
inline constexpr uint8_t TEXT_END = 0xFF;      // ends the text

// The font (1 to 5) that `byte` selects; 0 when it selects none.
constexpr int TextFont(uint8_t byte) {
  for (int i = 0; i < FONT_COUNT; ++i) {
    if (TEXT_FONT_CODES[i] == byte) return i + 1;
  }
  return 0;
}

// True for the bytes above that are not glyphs.
constexpr bool IsTextControlByte(uint8_t byte) {
  return TextFont(byte) != 0 || byte == TEXT_NOTHING || byte == TEXT_SKIP || byte == TEXT_BREAK ||
         byte == TEXT_END;
}
