#include "author/page_layout.h"

#include <algorithm>
#include <climits>

#include "author/tda.h"

namespace {

int Advance(const CFontSet& fonts, int font, uint8_t byte) {
  return std::max(fonts.Advance(font, byte), 0);
}

struct Token {
  InlineChar::Kind kind;  // GLYPH stands for a word
  std::vector<InlineChar> glyphs;
  InlineChar separator;
};

std::vector<Token> Tokenise(const std::vector<InlineChar>& chars) {
  std::vector<Token> tokens;
  for (const InlineChar& c : chars) {
    if (c.kind == InlineChar::GLYPH) {
      if (tokens.empty() || tokens.back().kind != InlineChar::GLYPH) {
        tokens.push_back(Token{InlineChar::GLYPH, {}, {}});
      }
      tokens.back().glyphs.push_back(c);
    } else {
      // Runs of spaces count as one.
      if (c.kind == InlineChar::SPACE && !tokens.empty() && tokens.back().kind == InlineChar::SPACE) {
        continue;
      }
      tokens.push_back(Token{c.kind, {}, c});
    }
  }
  return tokens;
}

// Wraps one block: words are placed on the line being built until one no
// longer fits, then the line is finished and the next begins at the hang.
class CLineWrapper {
 public:
  CLineWrapper(const BlockStyle& style, const CFontSet& fonts)
      : style(style), fonts(fonts), width(style.areaRight - style.areaLeft), hang(style.hang) {}

  std::vector<LayoutLine> Wrap(const std::vector<InlineChar>& chars);

 private:
  // The first tab stop past `from`; past the last stop, steps of 48 pixels.
  int NextTab(int from) const;
  // Ends the line being built (an empty one too when `evenEmpty`).
  void FinishLine(bool evenEmpty);
  void PlaceWord(const Token& token);

  // An item of the line being built, in positions relative to the area's left edge.
  struct Pending {
    LayoutItem item;
    int at;  // FILL target, relative
  };

  const BlockStyle& style;
  const CFontSet& fonts;
  const int width;
  std::vector<LayoutLine> lines;
  std::vector<Pending> items;
  int start = 0;  // where the line's first item stands
  int x = 0;      // the pen
  int sourceLine = 0;
  bool hasWord = false;
  int hang;
  int pendingTab = -1;  // where the next word goes after tabs, -1 when none
  const InlineChar* pendingSpace = nullptr;
};

int CLineWrapper::NextTab(int from) const {
  for (int stop : style.tabs) {
    if (stop > from) return stop;
  }
  constexpr int DEFAULT_STEP = 48;
  int base = style.tabs.empty() ? 0 : style.tabs.back();
  return base + ((from - base) / DEFAULT_STEP + 1) * DEFAULT_STEP;
}

void CLineWrapper::FinishLine(bool evenEmpty) {
  if (items.empty() && !evenEmpty) return;
  LayoutLine line;
  line.sourceLine = sourceLine;
  int shift = 0;
  if (style.center) shift = std::max(0, (width - (x - start)) / 2) - start;
  line.startX = style.areaLeft + start + shift;
  for (Pending& p : items) {
    if (p.item.kind == LayoutItem::FILL) p.item.fillTo = style.areaLeft + p.at + shift;
    line.items.push_back(p.item);
  }
  lines.push_back(std::move(line));
  items.clear();
  start = x = hang;
  hasWord = false;
  pendingTab = -1;
  pendingSpace = nullptr;
}

void CLineWrapper::PlaceWord(const Token& token) {
  int w = 0;
  int lastAdvance = 0;
  for (const InlineChar& g : token.glyphs) {
    lastAdvance = Advance(fonts, g.font, g.byte);
    w += lastAdvance;
  }
  auto placeAt = [&](int at) {
    return at + w <= width && style.areaLeft + at + w - lastAdvance + GLYPH_WIDTH <= PAGE_WIDTH;
  };
  int at = x;
  if (pendingTab >= 0) {
    at = pendingTab;
  } else if (pendingSpace != nullptr && hasWord) {
    at = x + Advance(fonts, pendingSpace->font, 0x20);
  }
  if (!placeAt(at) && hasWord) {
    FinishLine(false);
    sourceLine = 0;
    at = x;
  } else if (pendingTab >= 0) {
    if (items.empty()) start = at;
    else items.push_back(Pending{LayoutItem{LayoutItem::FILL, 0x20, 1, -1, 0}, at});
    if (hasWord) hang = std::max(hang, at);
  } else if (pendingSpace != nullptr && hasWord) {
    items.push_back(Pending{
        LayoutItem{LayoutItem::GLYPH, 0x20, pendingSpace->font, pendingSpace->link, 0}, 0});
  }
  if (items.empty()) start = at;
  if (sourceLine == 0) sourceLine = token.glyphs.front().line;
  for (const InlineChar& g : token.glyphs) {
    items.push_back(Pending{LayoutItem{LayoutItem::GLYPH, g.byte, g.font, g.link, 0}, 0});
  }
  x = at + w;
  hasWord = true;
  pendingTab = -1;
  pendingSpace = nullptr;
}

std::vector<LayoutLine> CLineWrapper::Wrap(const std::vector<InlineChar>& chars) {
  const std::vector<Token> tokens = Tokenise(chars);
  for (const Token& token : tokens) {
    switch (token.kind) {
      case InlineChar::SPACE:
        if (hasWord) pendingSpace = &token.separator;
        break;
      case InlineChar::TAB:
        if (sourceLine == 0) sourceLine = token.separator.line;
        pendingTab = NextTab(pendingTab >= 0 ? pendingTab : x);
        pendingSpace = nullptr;
        break;
      case InlineChar::BREAK:
        if (sourceLine == 0) sourceLine = token.separator.line;
        FinishLine(true);
        sourceLine = 0;
        break;
      case InlineChar::GLYPH:
        PlaceWord(token);
        break;
    }
  }
  FinishLine(false);
  return std::move(lines);
}

}  // namespace

std::vector<LayoutLine> WrapBlock(const std::vector<InlineChar>& chars, const BlockStyle& style,
                                  const CFontSet& fonts) {
  return CLineWrapper(style, fonts).Wrap(chars);
}

std::vector<int> SpaceFill(const CFontSet& fonts, int from, int to) {
  int distance = to - from;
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
    auto fill = [&](int to) {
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
      if (item.kind == LayoutItem::FILL) {
        fill(item.fillTo);
        continue;
      }
      int a = Advance(fonts, item.font, item.byte);
      emitGlyph(item.font, item.byte);
      placed.push_back({pen, a, item.link});
      pen += a;
    }
    if (!placed.empty()) {
      int reach = placed.back().x + GLYPH_WIDTH - 1;
      if (reach > PAGE_WIDTH - 1) {
        errors.push_back({line.sourceLine, "the line reaches column " + std::to_string(reach) +
                                               "; the page ends at column 639"});
      }
    }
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
