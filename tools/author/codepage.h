// The magazine's code page: the one byte per character that page text and
// font files share. Sources are UTF-8; the compiler encodes them here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/code_page.h"
#include "format/page_text.h"

// The code pages and their names are the font converter's.
using vetra::convert::CodePage;
using vetra::convert::CodePageName;
using vetra::convert::ParseCodePage;

// The byte for a code point, or -1 when the code page lacks it.
int EncodeChar(CodePage page, char32_t cp);

// Decodes one UTF-8 character from text at pos, advancing pos. Malformed
// bytes give U+FFFD and advance by one.
char32_t DecodeUtf8(std::string_view text, size_t& pos);

// "U+00E9 'é'" for messages.
std::string DescribeChar(char32_t cp);
