// The magazine's code page, as the page compiler sees it: sources are
// UTF-8, decoded and encoded by the shared formats; the bytes that page text
// reserves are its text codes. What is left here is the compiler's own: how
// a character is named in its messages.
#pragma once

#include <string>

#include "format/code_page.h"
#include "format/page_text.h"
#include "format/utf8.h"

// "U+00E9 'é'" for messages.
std::string DescribeChar(char32_t cp);
