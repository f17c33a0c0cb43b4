/*
 * Wraps blocks of characters into lines and encodes lines as a page's text stream. CLineWrapper
 * takes characters through Add, gathers glyphs into a word, and places the word when a space, tab
 * or break arrives. It keeps positions relative to the area's left edge until FinishLine turns
 * them into page columns; End must follow the last Add, before TakeLines. EncodeLines then writes
 * the lines with a pen, filling gaps with spaces from SpaceFill, and records link spans and
 * errors.
 */
#include "author/page_layout.h"

#include <algorithm>
#include <climits>

#include "author/tda.h"

namespace {

// Negative advances count as zero, so no pen ever moves left.
int Advance(const CFontSet& fonts, int font, uint8_t byte) {
  return std::max(fonts.Advance(font, byte), 0);
}

}  // namespace

CLineWrapper::CLineWrapper(const BlockStyle& style, const CFontSet& fonts)
    : style(style), fonts(fonts), width(style.areaRight - style.areaLeft), hang(style.hang) {}

// Past the last stop, steps of 48 count from that stop (or from 0 with no stops) and land strictly
// past `from`: with stops {100} and from 130 the result is 100 + (30 / 48 + 1) * 48 = 148.
int CLineWrapper::NextTab(int from) const {
  for (int stop : style.tabs) {
    if (stop > from) return stop;
  }
  constexpr int DEFAULT_STEP = 48;
  int base = style.tabs.empty() ? 0 : style.tabs.back();
  return std::min(base + ((from - base) / DEFAULT_STEP + 1) * DEFAULT_STEP, FAR_PAST_PAGE);
}

void CLineWrapper::Push(const Pending& p) {
  if (items.size() < size_t(MAX_LINE_CELLS)) {
    items.push_back(p);
  } else {
    overfull = true;
  }
}

// Centring puts the content, from start to pen, in the middle of the width: width 624, start 0 and
// pen 200 give a shift of 212, and FILL targets move with it. The next line starts at hang;
// resetting sourceLine is left to the caller.
void CLineWrapper::FinishLine(bool evenEmpty) {
  if (items.empty() && !evenEmpty) return;
  LayoutLine line;
  line.sourceLine = sourceLine;
  line.overfull = overfull;
  int shift = 0;
  if (style.center) shift = std::max(0, (width - (x - start)) / 2) - start;
  line.startX = style.areaLeft + start + shift;
  line.items.reserve(items.size());
  for (Pending& p : items) {
    if (p.item.kind == LayoutItem::FILL) p.item.fillTo = style.areaLeft + p.at + shift;
    line.items.push_back(p.item);
  }
  lines.push_back(std::move(line));
  items.clear();
  overfull = false;
  start = x = hang;
  hasWord = false;
  pendingTab = -1;
  hasPendingSpace = false;
}

// A word goes at the pending tab, else one space (in the pending space's font) past the pen, else
// at the pen. It fits when it ends within the width and its last glyph's full cell ends on the
// page. If not, it starts a new line at the hang indent and the tab or space is dropped; a line's
// first word is placed even when too wide, and EncodeLines reports it.
void CLineWrapper::PlaceWord() {
  if (word.empty()) return;
  int w = 0;
  int lastAdvance = 0;
  for (const InlineChar& g : word) {
    lastAdvance = Advance(fonts, g.font, g.byte);
    w = std::min(w + lastAdvance, FAR_PAST_PAGE);
  }
  auto placeAt = [&](int at) {
    return at + w <= width && style.areaLeft + at + w - lastAdvance + GLYPH_WIDTH <= PAGE_WIDTH;
  };
  int at = x;
  if (pendingTab >= 0) {
    at = pendingTab;
  } else if (hasPendingSpace && hasWord) {
    at = x + Advance(fonts, pendingSpace.font, 0x20);
  }
  if (!placeAt(at) && hasWord) {
    FinishLine(false);
    sourceLine = 0;
    at = x;
  } else if (pendingTab >= 0) {
    if (items.empty()) start = at;
    else Push(Pending{LayoutItem{LayoutItem::FILL, 0x20, 1, -1, 0}, at});
    // A tab after a word on the line sets the hang indent, so wrapped lines align under the tab
    // column.
    if (hasWord) hang = std::max(hang, at);
  } else if (hasPendingSpace && hasWord) {
    // The space keeps the pending space's link, so a space between two words of one link stays
    // inside its span.
    Push(Pending{LayoutItem{LayoutItem::GLYPH, 0x20, pendingSpace.font, pendingSpace.link, 0}, 0});
  }
  if (items.empty()) start = at;
  if (sourceLine == 0) sourceLine = word.front().line;
  // A word longer than a line can hold has lost its end already.
  if (word.size() > size_t(MAX_LINE_CELLS)) overfull = true;
  for (const InlineChar& g : word) {
    Push(Pending{LayoutItem{LayoutItem::GLYPH, g.byte, g.font, g.link, 0}, 0});
  }
  x = std::min(at + w, FAR_PAST_PAGE);
  hasWord = true;
  pendingTab = -1;
  hasPendingSpace = false;
  word.clear();
  last = InlineChar::GLYPH;
}

// Glyphs gather into the word, at most one past MAX_LINE_CELLS so that PlaceWord sees the cut. Any
// other kind places the word first; a space with no word before it on the line is dropped.
void CLineWrapper::Add(const InlineChar& c) {
  if (c.kind == InlineChar::GLYPH) {
    if (word.size() <= size_t(MAX_LINE_CELLS)) word.push_back(c);
    return;
  }
  PlaceWord();
  // Runs of spaces count as one.
  if (c.kind == InlineChar::SPACE && last == InlineChar::SPACE) return;
  last = c.kind;
  switch (c.kind) {
    case InlineChar::SPACE:
      if (hasWord) {
        pendingSpace = c;
        hasPendingSpace = true;
      }
      break;
    case InlineChar::TAB:
      if (sourceLine == 0) sourceLine = c.line;
      pendingTab = NextTab(pendingTab >= 0 ? pendingTab : x);
      hasPendingSpace = false;
      break;
    case InlineChar::BREAK:
      if (sourceLine == 0) sourceLine = c.line;
      // A forced break keeps even an empty line, so two breaks in a row leave a blank one.
      FinishLine(true);
      sourceLine = 0;
      break;
    case InlineChar::GLYPH:
      break;
  }
}

// The last line is finished only when it holds items, so a block ending in a break adds no blank
// line.
void CLineWrapper::End() {
  PlaceWord();
  FinishLine(false);
}

std::vector<LayoutLine> CLineWrapper::TakeLines() {
  std::vector<LayoutLine> out;
  out.swap(lines);
  return out;
}

std::vector<LayoutLine> WrapBlock(const std::vector<InlineChar>& chars, const BlockStyle& style,
                                  const CFontSet& fonts) {
  CLineWrapper wrapper(style, fonts);
  for (const InlineChar& c : chars) wrapper.Add(c);
  wrapper.End();
  return wrapper.TakeLines();
}

// Takes one font for each distinct positive space advance, then finds by dynamic programming the
// fewest spaces that reach each distance up to the gap exactly, and backtracks from the largest
// reachable one. With advances 4 (font 1) and 6 (font 2) and a gap of 13, 13 is unreachable and 12
// takes two spaces of 6 rather than three of 4, giving {2, 2}.
std::vector<int> SpaceFill(const CFontSet& fonts, int from, int to) {
  int distance = std::min(to, PAGE_WIDTH) - from;
  if (distance <= 0) return {};
  std::vector<int> steps;  // distinct space advances and the font of each
  std::vector<int> stepFont;
  for (int font = 1; font <= FONT_COUNT; ++font) {
    int a = fonts.Advance(font, 0x20);
    if (a > 0 && std::find(steps.begin(), steps.end(), a) == steps.end()) {
      steps.push_back(a);
      stepFont.push_back(font);
    }
  }
  if (steps.empty()) return {};
  // Fewest spaces for every reachable distance up to `distance`.
  std::vector<int> count(size_t(distance) + 1, INT_MAX);
  std::vector<int> via(size_t(distance) + 1, -1);
  count[0] = 0;
  for (int d = 1; d <= distance; ++d) {
    for (size_t s = 0; s < steps.size(); ++s) {
      int prev = d - steps[s];
      if (prev >= 0 && count[size_t(prev)] != INT_MAX && count[size_t(prev)] + 1 < count[size_t(d)]) {
        count[size_t(d)] = count[size_t(prev)] + 1;
        via[size_t(d)] = int(s);
      }
    }
  }
  int reach = distance;
  while (reach > 0 && count[size_t(reach)] == INT_MAX) --reach;
  std::vector<int> fontsUsed;
  while (reach > 0) {
    int s = via[size_t(reach)];
    fontsUsed.push_back(stepFont[size_t(s)]);
    reach -= steps[size_t(s)];
  }
  // Group by font so that the stream switches fonts as little as possible.
  std::sort(fontsUsed.begin(), fontsUsed.end());
  return fontsUsed;
}

// Trailing empty lines are dropped first. The stream opens with the first glyph's font code (font
// 1 when there is none), and later codes appear only where the font changes. Lines past the page's
// limit are still encoded, with one error at the first of them.
PageText EncodeLines(const std::vector<LayoutLine>& input, const CFontSet& fonts,
                     std::vector<Diagnostic>& errors) {
  PageText out;
  // Empty lines at the end of a page show nothing.
  size_t used = input.size();
  while (used > 0 && input[used - 1].items.empty()) --used;

  int current = 0;  // font in force in the stream; 0 until the first code
  auto emitGlyph = [&](int font, uint8_t byte) {
    if (font != current) {
      out.text.push_back(TEXT_FONT_CODES[font - 1]);
      current = font;
    }
    out.text.push_back(byte);
  };
  // Make sure the page's first byte fixes the font.
  auto firstFont = [&]() {
    for (size_t i = 0; i < used; ++i) {
      for (const LayoutItem& item : input[i].items) {
        if (item.kind == LayoutItem::GLYPH) return item.font;
      }
    }
    return 1;
  };
  out.text.push_back(TEXT_FONT_CODES[firstFont() - 1]);
  current = firstFont();

  struct Placed {
    int x;
    int advance;
    int link;
  };
  for (size_t i = 0; i < used; ++i) {
    const LayoutLine& line = input[i];
    if (i > 0) out.text.push_back(TEXT_BREAK);
    if (i == size_t(MAX_LINES)) {
      errors.push_back({line.sourceLine, "the page has " + std::to_string(used) + " lines, " +
                                             std::to_string(used - MAX_LINES) +
                                             " more than the 24 a page shows (line 25 starts here); "
                                             "shorten it or start a new page with @page"});
    }
    std::vector<Placed> placed;
    int pen = PAGE_TEXT_LEFT;
    // How far the line's cells reach; a fill to a column past the page ends
    // the line there, since nothing after it can be shown.
    int reach = 0;
    bool cut = false;
    // A fill past the page cuts the line: reach becomes where a cell there would end, the
    // remaining items are skipped and the line is reported. Fill spaces carry no link, so they
    // split a link's span.
    auto fill = [&](int to) {
      if (to > PAGE_WIDTH) {
        reach = to + GLYPH_WIDTH - 1;
        cut = true;
        return;
      }
      std::vector<int> spaces = SpaceFill(fonts, pen, to);
      // Start with the font in force when it has a part in the fill.
      std::stable_partition(spaces.begin(), spaces.end(), [&](int f) { return f == current; });
      for (int font : spaces) {
        int a = Advance(fonts, font, 0x20);
        emitGlyph(font, 0x20);
        placed.push_back({pen, a, -1});
        pen += a;
      }
    };
    if (!line.items.empty()) fill(line.startX);
    for (const LayoutItem& item : line.items) {
      if (cut) break;
      if (item.kind == LayoutItem::FILL) {
        fill(item.fillTo);
        continue;
      }
      int a = Advance(fonts, item.font, item.byte);
      emitGlyph(item.font, item.byte);
      placed.push_back({pen, a, item.link});
      pen += a;
    }
    if (!cut && !placed.empty()) reach = placed.back().x + GLYPH_WIDTH - 1;
    if (line.overfull) {
      errors.push_back({line.sourceLine, "the line holds more than " + std::to_string(MAX_LINE_CELLS) +
                                             " characters; the page ends at column 639"});
    } else if (reach > PAGE_WIDTH - 1) {
      errors.push_back({line.sourceLine, "the line reaches column " + std::to_string(reach) +
                                             "; the page ends at column 639"});
    }
    // Runs of cells with one link make one span per line; its right edge is the last cell's full
    // width, cut back to its advance when a glyph follows: a last cell at column 100 with advance
    // 6 and a glyph after it ends at column 105 at most.
    for (size_t a = 0; a < placed.size();) {
      if (placed[a].link < 0) {
        ++a;
        continue;
      }
      size_t b = a;
      while (b + 1 < placed.size() && placed[b + 1].link == placed[a].link) ++b;
      // The last cell shows whole unless a glyph after it on the line covers
      // its columns from the pen's end on.
      int right = placed[b].x + GLYPH_WIDTH - 1;
      if (b + 1 < placed.size()) right = std::min(right, placed[b].x + placed[b].advance - 1);
      right = std::max(right, placed[a].x);
      out.spans.push_back(LinkSpan{placed[a].link, int(i), placed[a].x, right});
      a = b + 1;
    }
  }
  out.lineCount = int(used);
  return out;
}
