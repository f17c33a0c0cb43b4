// The code pages a font can be built for: which character each byte code
// draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class CodePage { CP437, LATIN1 };

// "cp437" / "437", "latin1" / "latin-1" / "iso-8859-1" (any letter case).
std::optional<CodePage> ParseCodePage(std::string_view name);
std::string_view CodePageName(CodePage page);

// The character that byte `code` stands for in a font of this code page, or
// 0 when the code has none there (its cell stays blank). In CP437, codes 1
// to 31 and 127 are the PC's symbols; in Latin-1, 0 to 31 and 127 to 159 are
// controls and have none.
char32_t CodePageCharacter(CodePage page, uint8_t code);

// The byte code for `ch`, or -1 when the code page lacks it.
int CodePageCode(CodePage page, char32_t ch);

// The code whose glyph lies in cell `index` (the inverse of GlyphIndex).
inline uint8_t GlyphCode(int index) { return uint8_t((index + 32) % 256); }
