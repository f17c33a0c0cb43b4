// UTF-8, the encoding of every text source and of the terminal.
//
// The one rule for bad bytes: a sequence that is not well-formed UTF-8 (a
// byte that cannot begin a character, a sequence cut short by a byte that
// does not continue it or by the end of the text, an overlong form, a
// surrogate or a value past U+10FFFF) decodes as U+FFFD, marked not valid,
// and the decoder moves on by one byte, so that the bytes after a bad one
// are decoded afresh and a good character is never swallowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char32_t UTF8_REPLACEMENT = 0xFFFD;

struct Utf8Char {
  char32_t code = UTF8_REPLACEMENT;
  bool valid = false;  // false: bad bytes, and `code` is U+FFFD
};

// Decodes the character at text[at] and moves `at` past it; at or past the
// end of the text, gives a bad character and moves one byte.
Utf8Char DecodeUtf8Char(std::string_view text, size_t& at);
// The same, for callers that take a bad character as U+FFFD.
inline char32_t DecodeUtf8(std::string_view text, size_t& at) { return DecodeUtf8Char(text, at).code; }

// Appends the UTF-8 form of `cp`. A value past U+10FFFF is no character;
// what it gives is not UTF-8 (four bytes, its low bits).
void AppendUtf8(std::string& out, char32_t cp);

// A control character (C0, DEL or C1): in a line of text for people (a
// message, a window's title) it is shown as the bytes that hold it, each
// as \xNN (AppendEscapedByte), so that the line stays one line.
inline bool IsControlCharacter(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }
void AppendEscapedByte(std::string& out, uint8_t byte);
// Text from outside (a path, a name) for a line for people: control
// characters and bytes that are not UTF-8 as \xNN; with `quotes`, the double
// quote and the backslash too. (files/shown.h gives it for the tools.)
std::string EscapedForLine(std::string_view text, bool quotes = false);
