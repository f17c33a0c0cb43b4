// Lines of page text: wrapping a block of characters to a text area, and
// turning finished lines into the page's text stream with the rectangles of
// the links they carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "author/fonts.h"
#include "author/tda.h"

struct Diagnostic {
  int line;  // 1-based source line; 0 when the whole file is concerned
  std::string message;
};

// One character of a block after its inline markup has been read.
struct InlineChar {
  enum Kind { GLYPH, SPACE, TAB, BREAK };
  Kind kind = GLYPH;
  uint8_t byte = 0x20;  // the encoded character (GLYPH and SPACE)
  int font = 1;         // 1..5
  int link = -1;        // the link it belongs to, -1 for none
  int line = 0;         // source line
};

// Something a line draws: a glyph, or blank cells up to a column.
struct LayoutItem {
  enum Kind { GLYPH, FILL };
  Kind kind = GLYPH;
  uint8_t byte = 0x20;
  int font = 1;
  int link = -1;
  int fillTo = 0;  // FILL: the page column to reach
};

struct LayoutLine {
  int sourceLine = 0;
  int startX = PAGE_TEXT_LEFT;  // page column of the first item
  std::vector<LayoutItem> items;
};

// Where and how a block is wrapped.
struct BlockStyle {
  int areaLeft = 8;    // page column where the text area begins
  int areaRight = 632; // column that the pen may reach at most
  bool center = false;
  std::vector<int> tabs;  // tab stops, relative to areaLeft
  int hang = 0;           // indent of wrapped lines, relative to areaLeft
};

// Wraps a block at its spaces so that each line fits the area, honouring
// tabs and forced breaks; centres the lines when asked.
std::vector<LayoutLine> WrapBlock(const std::vector<InlineChar>& chars, const BlockStyle& style,
                                  const CFontSet& fonts);

// A link's part on one line: the columns of the cells it shows.
struct LinkSpan {
  int link;
  int line;   // 0-based line of the page
  int left;   // first page column of its first cell
  int right;  // last page column of its cells that no later glyph covers
};

struct PageText {
  std::vector<uint8_t> text;  // the stream, without its end mark
  std::vector<LinkSpan> spans;
  int lineCount = 0;
};

// The text stream of a page's lines. Every page begins with a font code, so
// that no page depends on the font in which the one before ended. Lines that
// reach past column 639 or past the 24th are reported.
PageText EncodeLines(const std::vector<LayoutLine>& lines, const CFontSet& fonts,
                     std::vector<Diagnostic>& errors);

// Blank cells from column `from` to as near `to` as the fonts' spaces allow
// (never beyond it): the fonts (1..5) whose spaces to draw, in order.
std::vector<int> SpaceFill(const CFontSet& fonts, int from, int to);
