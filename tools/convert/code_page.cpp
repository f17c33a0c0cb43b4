/*
 * Maps byte codes to Unicode characters and back for the two code pages. CP437 goes through the
 * machine's table, and Latin-1 maps each code to the same number, with its control ranges having
 * no character.
 */
#include "convert/code_page.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "machine/cp437.h"

std::optional<CodePage> ParseCodePage(std::string_view name) {
  // Lowercasing a copy lets every accepted spelling match in any letter case.
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (lower == "cp437" || lower == "437") return CodePage::CP437;
  if (lower == "latin1" || lower == "latin-1" || lower == "iso-8859-1" || lower == "iso8859-1") {
    return CodePage::LATIN1;
  }
  return std::nullopt;
}

std::string_view CodePageName(CodePage page) {
  return page == CodePage::CP437 ? "cp437" : "latin1";
}

char32_t CodePageCharacter(CodePage page, uint8_t code) {
  if (page == CodePage::LATIN1) {
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return 0;
    return char32_t(code);
  }
  // Code 0 stays blank; codes 1 to 255 come from the CP437 table.
  if (code == 0) return 0;
  return Cp437ToUnicode(code);
}

int CodePageCode(CodePage page, char32_t ch) {
  if (page == CodePage::LATIN1) {
    if ((ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF)) return int(ch);
    return -1;
  }
  // Control characters below U+0020 never get a code. Every other character is left to the table.
  if (ch < 0x20) return -1;
  return UnicodeToCp437(ch);
}
