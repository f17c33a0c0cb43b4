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

// The characters a line of the page may hold: more than the widest line of
// the narrowest glyphs (640 columns of advance 1). A line written longer
// keeps its first ones and is refused, so that no line's size grows with
// its source.
inline constexpr int MAX_LINE_CELLS = 1024;

// Positions past the page are all as wrong as each other: the wrapper keeps
// them below this, so that no sum of advances and tab steps overflows.
inline constexpr int FAR_PAST_PAGE = 1 << 16;

struct LayoutLine {
  int sourceLine = 0;
  int startX = PAGE_TEXT_LEFT;  // page column of the first item
  std::vector<LayoutItem> items;
  bool overfull = false;  // written with more than MAX_LINE_CELLS items; the rest left out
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
// tabs and forced breaks; centres the lines when asked. The block comes a
// character at a time and its lines leave as soon as they are finished, so
// that what the wrapper holds is one word and one line, however long the
// block runs.
class CLineWrapper {
 public:
  CLineWrapper(const BlockStyle& style, const CFontSet& fonts);

  void Add(const InlineChar& c);
  // The block ends: its last word placed, its last line finished.
  void End();
  // The lines finished so far, handed over.
  std::vector<LayoutLine> TakeLines();

 private:
  // The first tab stop past `from`; past the last stop, steps of 48 pixels.
  int NextTab(int from) const;
  // Ends the line being built (an empty one too when `evenEmpty`).
  void FinishLine(bool evenEmpty);
  // Places the word gathered so far, if any.
  void PlaceWord();

  // An item of the line being built, in positions relative to the area's left edge.
  struct Pending {
    LayoutItem item;
    int at;  // FILL target, relative
  };
  void Push(const Pending& p);

  BlockStyle style;
  const CFontSet& fonts;
  int width;
  std::vector<LayoutLine> lines;
  std::vector<InlineChar> word;  // the glyphs of the word being read, at most MAX_LINE_CELLS + 1
  std::vector<Pending> items;
  bool overfull = false;         // the line being built left items out
  InlineChar::Kind last = InlineChar::BREAK;  // the kind of the last word or separator taken
  int start = 0;  // where the line's first item stands
  int x = 0;      // the pen
  int sourceLine = 0;
  bool hasWord = false;
  int hang = 0;
  int pendingTab = -1;  // where the next word goes after tabs, -1 when none
  bool hasPendingSpace = false;
  InlineChar pendingSpace;
};

// The lines of a whole block at once.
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
// reach past column 639 or past the 24th, or that are overfull, are reported.
PageText EncodeLines(const std::vector<LayoutLine>& lines, const CFontSet& fonts,
                     std::vector<Diagnostic>& errors);

// Blank cells from column `from` to as near `to` as the fonts' spaces allow
// (never beyond it): the fonts (1..5) whose spaces to draw, in order. `to`
// lies on the page (at most PAGE_WIDTH).
std::vector<int> SpaceFill(const CFontSet& fonts, int from, int to);
