// The code pages of the magazine's text: one byte per character, shared by
// page text, font files and the exit screen. Code page 437 is the PC's own
// (the exit screen and the console are in it); a font may also be built
// for Latin-1. The one table of CP437 lives here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class CodePage { CP437, LATIN1 };

// "cp437" / "437", "latin1" / "latin-1" / "iso-8859-1" / "iso8859-1" (any
// letter case).
std::optional<CodePage> ParseCodePage(std::string_view name);
std::string_view CodePageName(CodePage page);

// The code point that CP437 byte `c` shows as on a text screen (0x00 as a
// space, 0x01 to 0x1F and 0x7F as the PC's symbols).
char32_t Cp437ToUnicode(uint8_t c);
// The CP437 byte for a code point, or -1 when the code page lacks it. Code
// points below 0x20 are their own byte; the PC's symbols are found after
// every other character.
int UnicodeToCp437(char32_t cp);
// CP437 text as UTF-8. Control bytes 0x00 to 0x1F and 0x7F pass through
// unchanged when `keepControls` is set (line ends in messages).
std::string Cp437ToUtf8(std::string_view text, bool keepControls = true);

// The character that byte `code` draws in a font of this code page, or 0
// when the code draws none there (its cell stays blank). In CP437, codes 1
// to 31 and 127 are the PC's symbols; in Latin-1, 0 to 31 and 127 to 159
// are controls and draw none.
char32_t CodePageCharacter(CodePage page, uint8_t code);
// The byte code whose glyph draws `ch` in a font of this code page, or -1
// when none does (the inverse of CodePageCharacter).
int CodePageCode(CodePage page, char32_t ch);

// The byte that stands for `cp` in text of this code page, or -1 when the
// code page lacks it. Unlike CodePageCode, code points below 0x20 (and, in
// Latin-1, 0x7F to 0x9F) are their own byte: whether such a byte may stand
// in a text is the text's own rule (page text reserves some for its codes).
int EncodeChar(CodePage page, char32_t cp);
