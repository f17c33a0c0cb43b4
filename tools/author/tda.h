// Page files (.tda): the title, the numbered pages with their text streams,
// pictures and links; writing them, and reading them back with every offset
// checked against the file's size.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "author/fonts.h"
#include "format/page_text.h"
#include "lib/tda_writer.h"
#include "page/page.h"

// The page image on the screen, and the limits of what the page view shows.
inline constexpr int PAGE_SCREEN_TOP = READING_AREA_TOP;  // the page image's top row on the screen
inline constexpr int MAX_LINES = 24;
inline constexpr int MAX_PAGES = 999;
inline constexpr int NAME_LENGTH = 12;  // resource names, 8.3
inline constexpr int MIN_TEXT_WIDTH = 40;  // pixels of text that margins must leave

struct TdaFile {
  std::string title;  // encoded bytes
  std::vector<TdaPage> pages;
};

// The page file's bytes: header, directory (pages in order), page records,
// then the text streams.
std::vector<uint8_t> WriteTda(const TdaFile& file);

// Reads a page file with the page view's own reader. Pages 1 to N are looked
// up in the directory; what cannot be read is described in
// `problems` (one line each, "page 3: ..." where a page is concerned) and left
// out. False when not even the header can be read.
bool ReadTda(std::span<const uint8_t> bytes, TdaFile& out, std::vector<std::string>& problems);

// One glyph of a text stream as the page view places it.
struct PlacedGlyph {
  int font;  // 1..5
  uint8_t code;
  int x;     // page image column of the cell's left edge
  int line;  // 0-based; the cell's top row is PAGE_TEXT_TOP + PAGE_LINE_HEIGHT * line
  int advance;  // -1 when the font's width file does not reach the glyph
};

// Walks a text stream as the page view draws it, from font `startFont`.
// Stops at the end mark or at the end of the bytes.
std::vector<PlacedGlyph> PlaceText(std::span<const uint8_t> text, const CFontSet& fonts,
                                   int startFont = 1);

// The pixels a string covers when drawn on one line from column 0: up to the
// last cell's right edge, or the pen's end when that lies further.
int StringWidth(std::span<const uint8_t> text, const CFontSet& fonts, int font);
