// Code page 437, the PC's character set, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point that CP437 byte `c` shows as on a text screen
// (0x00 as a space, 0x01 to 0x1F and 0x7F as their PC symbols).
char32_t Cp437ToUnicode(uint8_t c);

// CP437 text as UTF-8. Control bytes 0x00 to 0x1F and 0x7F pass through
// unchanged when `keepControls` is set (line ends in messages).
std::string Cp437ToUtf8(std::string_view text, bool keepControls = true);

// The CP437 byte for a code point, or -1 when the code page lacks it.
int UnicodeToCp437(char32_t cp);

// Appends the UTF-8 encoding of `cp`.
void AppendUtf8(std::string& out, char32_t cp);
