// The 80 x 25 colour text screen as a terminal shows it.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int TEXT_COLUMNS = 80;
inline constexpr int TEXT_ROWS = 25;

// Renders 4000 bytes of (character, attribute) pairs as 25 lines of UTF-8.
// With `ansi`, each cell's colours become ANSI escapes (foreground 0 to 15,
// background 0 to 7) and the colours are reset at each line's end; without,
// plain text with each line's trailing blanks cut.
std::string RenderTextScreen(const uint8_t* cells, bool ansi);

// Renders the same cells as HTML for a page: 25 lines of spans, each run of
// one attribute coloured as the VGA shows it (foreground 0 to 15, background
// 0 to 7), characters escaped; meant for a <pre>.
std::string RenderTextScreenHtml(const uint8_t* cells);
