/*
 * Decodes and encodes UTF-8 one character at a time and builds escaped lines for display.
 * EscapedForLine walks the text with DecodeUtf8Char, which moves `at` forward by at least one byte
 * on every call, so the loop always ends. It copies each well-formed, printable character as its
 * own bytes and writes every byte of a bad, control or quoted character as \xNN.
 */
#include "format/utf8.h"

Utf8Char DecodeUtf8Char(std::string_view text, size_t& at) {
  const Utf8Char bad;
  if (at >= text.size()) {
    ++at;
    return bad;
  }
  const auto first = uint8_t(text[at]);
  if (first < 0x80) {
    ++at;
    return {first, true};
  }
  size_t extra = 0;
  char32_t cp = 0;
  char32_t least = 0;  // the smallest value that needs this many bytes
  if ((first & 0xE0) == 0xC0) {
    extra = 1, cp = first & 0x1F, least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    extra = 2, cp = first & 0x0F, least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    extra = 3, cp = first & 0x07, least = 0x10000;
  } else {
    ++at;
    return bad;
  }
  // The lead byte and `extra` continuation bytes must all lie before the end. For example, a
  // three-byte lead (extra 2) with only two bytes left gives 2 <= 2, so it is bad.
  if (text.size() - at <= extra) {
    ++at;
    return bad;
  }
  for (size_t i = 1; i <= extra; ++i) {
    const auto next = uint8_t(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return bad;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms fail here. C0 80 decodes to 0, which is below `least` 0x80. Four bytes from F4
  // 90 upward give at least 0x110000, past the last character.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++at;
    return bad;
  }
  at += extra + 1;
  return {cp, true};
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

void AppendEscapedByte(std::string& out, uint8_t byte) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  out += "\\x";
  out += HEX[byte >> 4];
  out += HEX[byte & 0x0F];
}

std::string EscapedForLine(std::string_view text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = at;
    const Utf8Char c = DecodeUtf8Char(text, at);
    const bool quote = quotes && (c.code == '"' || c.code == '\\');
    if (!c.valid || IsControlCharacter(c.code) || quote) {
      // Escapes exactly the bytes the decoder took: one for a bad sequence, all of them for a
      // control or quoted character. So the two-byte C1 character C2 85 becomes \xC2\x85.
      for (size_t i = start; i < at; ++i) AppendEscapedByte(out, uint8_t(text[i]));
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}
