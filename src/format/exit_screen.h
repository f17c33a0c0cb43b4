// The exit text screen: the 80 x 25 colour text screen that the reader
// leaves behind, as (character, attribute) byte pairs row by row from the
// top left, the layout of colour text memory. Characters are code page 437
// bytes; an attribute is the foreground colour in its low four bits and the
// background (and blink) in its high four.
#pragma once

#include <cstdint>

inline constexpr int TEXT_SCREEN_COLUMNS = 80;
inline constexpr int TEXT_SCREEN_ROWS = 25;
inline constexpr int TEXT_SCREEN_BYTES = TEXT_SCREEN_COLUMNS * TEXT_SCREEN_ROWS * 2;  // 4000
