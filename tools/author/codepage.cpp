/*
 * Names a character for messages by its U+ code, quoting the character too unless it is a control.
 */
#include "author/codepage.h"

#include <cstdio>

std::string DescribeChar(char32_t cp) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
  std::string out = code;
  if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) {
    out += " '";
    AppendUtf8(out, cp);
    out += "'";
  }
  return out;
}
