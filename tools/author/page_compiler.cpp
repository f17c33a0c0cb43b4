#include "author/page_compiler.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <set>

#include "files/plain_name.h"
#include "files/safe_read.h"
#include "files/shown.h"
#include "lib/number.h"

std::map<std::string, int> DefaultStyles() {
  return {{"body", 1}, {"heading", 2}, {"link", 3}, {"code", 4}, {"accent", 5}};
}

std::string FormatDiagnostic(const std::string& file, const Diagnostic& d) {
  // A message quotes what the author wrote: control characters in it (a
  // terminal's escape sequences among them) are shown escaped, so that the
  // line stays one line of plain text.
  if (d.line <= 0) return Shown(std::string_view(file + ": " + d.message));
  return Shown(std::string_view(file + ":" + std::to_string(d.line) + ": " + d.message));
}

namespace {

std::string_view Trim(std::string_view s) {
  size_t a = 0;
  while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
  size_t b = s.size();
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// The words of `s`, at most `most` + 1 of them: enough to tell that there
// are too many.
std::vector<std::string_view> Words(std::string_view s, size_t most) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size() && out.size() <= most) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The most words a directive is read with: @tabs takes the most.
constexpr size_t MAX_DIRECTIVE_WORDS = size_t(MAX_TAB_STOPS);

// The widest text area (no margins), and the most two margins may take from
// it: MIN_TEXT_WIDTH pixels are left for text.
constexpr int TEXT_AREA_WIDTH = PAGE_WIDTH - 2 * PAGE_TEXT_LEFT;
constexpr int MAX_MARGINS = TEXT_AREA_WIDTH - MIN_TEXT_WIDTH;

// Whether `s` is written as a number (digits, perhaps after '-'), whatever its size.
bool ValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (!DecodeUtf8Char(text, i).valid) return false;
  }
  return true;
}

bool LooksLikeNumber(std::string_view s) {
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A link as written: its target and where.
struct LinkRef {
  std::string name;
  int page = 0;       // 0: a module (or "silence")
  std::string label;  // a page of this file named by @page
  int line = 0;
  bool broken = false;  // its markup was refused: it makes no link
};

// A page while it is being filled, and once it is finished (sealed): then
// only its text stream, the parts of links on it and its pictures are kept.
struct PageBuild {
  int line = 0;  // the @page line, 0 when implicit
  std::string label;
  std::vector<LayoutLine> lines;  // the first MAX_LINES lines; later ones are only counted
  int count = 0;                  // lines in all
  int used = 0;                   // lines up to the last that shows something
  int overflowLine = 0;           // the source line of the line after the last a page shows
  std::vector<TdaPicture> pictures;
  std::vector<int> pictureLines;
  bool pendingBlank = false;
  bool sealed = false;
  std::vector<uint8_t> text;
  std::vector<LinkSpan> spans;
  int sourceLine = 0;  // the page's line in the source, once sealed
};

// Inline markup opened and not yet closed: emphasis, code, a link or a style span.
struct InlineMark {
  enum Kind { ACCENT, CODE, LINK, BRACE };
  Kind kind;
  int font;
  int line;
};

// What the inline reader has open while it reads a block, innermost mark last.
struct InlineState {
  int baseFont = 1;
  std::vector<InlineMark> marks;
  int braces = 0;        // style spans among the marks
  int excessBraces = 0;  // style spans opened past MAX_STYLE_DEPTH, which set nothing
  int linkId = -1;       // the link whose text is being read
  // The first space or '}' found after the last '{' of the piece being read
  // (npos: none looked for yet). A later '{' before it has its name end there
  // too, so that a line of many '{' is read once, not once for each.
  size_t styleEnd = std::string_view::npos;
  int Font() const { return marks.empty() ? baseFont : marks.back().font; }
};

// A block being read: its inline state and the wrapper that sets its lines.
struct OpenBlock {
  OpenBlock(const BlockStyle& style, const CFontSet& fonts, int baseFont) : wrapper(style, fonts) {
    state.baseFont = baseFont;
  }
  InlineState state;
  CLineWrapper wrapper;
  bool anyPiece = false;   // a piece has been read
  bool delivered = false;  // lines have gone to the page
};

class CPageCompiler {
 public:
  CPageCompiler(const PageOptions& options) : options(options), styles(options.styles) {}

  PageResult Run(std::string_view source);

 private:
  void Error(int line, std::string message) {
    if (stopped) return;
    if (!reported.insert({line, message}).second) return;
    if (result.errors.size() == size_t(MAX_ERRORS)) {
      result.errors.push_back({line, "more than " + std::to_string(MAX_ERRORS) +
                                         " errors; the rest of the source is not read"});
      stopped = true;
      return;
    }
    result.errors.push_back({line, std::move(message)});
  }
  // Reports a limit passed, after which nothing more is read.
  void Stop(int line, std::string message) {
    Error(line, std::move(message));
    stopped = true;
  }

  // Whether every font's advances are there to measure with; reports which not.
  bool FontsReady();
  // One source line outside a code block, or one inside it.
  void TextLine(std::string_view raw, int line);
  void CodeLine(std::string_view raw, int line);
  PageBuild& Page();
  // Finishes the page being filled and begins the next; false (after
  // `refusal`, at `line`) when the file has all the pages it may have.
  bool StartPage(int line, const char* refusal);
  // Encodes the last page's lines into its text stream and lets them go.
  void SealLast();
  void PushLine(PageBuild& page, LayoutLine line);
  void Directive(std::string_view text, int line);
  // One directive each, with the words after its name (`rest` as written).
  void TitleDirective(std::string_view rest, int line);
  void PageDirective(const std::vector<std::string_view>& args, int line);
  void HeadingDirective(std::string_view name, std::string_view rest, int line);
  void AlignDirective(const std::vector<std::string_view>& args, int line);
  void MarginDirective(const std::vector<std::string_view>& args, int line);
  void TabsDirective(const std::vector<std::string_view>& args, int line);
  void SpaceDirective(const std::vector<std::string_view>& args, int line);
  void PictureDirective(const std::vector<std::string_view>& args, int line);
  void StyleDirective(const std::vector<std::string_view>& args, int line);
  void FigureDirective(const std::vector<std::string_view>& args, int line);
  // Whether the page has room for another picture; reports when not.
  bool PictureRoom(PageBuild& page, int line);
  void NotePicture(const std::string& name);
  void AddLines(std::vector<LayoutLine> lines);
  void Blank();
  BlockStyle Style() const;

  // A block (a paragraph, a row, a heading) is read a source line at a time
  // and set as it is read.
  void BeginBlock(const BlockStyle& style, int baseFont);
  void BlockPiece(std::string_view text, int line);
  void EndBlock();
  // A paragraph's line: the paragraph begins with the first.
  void ParagraphPiece(std::string_view text, int line);
  void FlushParagraph() { EndBlock(); }
  // The finished lines of the open block, to the page.
  void Deliver(bool last);

  int StyleFont(std::string_view name, int line);
  // Encodes one character for `font`; false after reporting why it cannot be.
  bool Encode(char32_t cp, int font, int line, uint8_t& byte);
  // The steps of reading a block: one character made, one markup character
  // read (advancing `i` past what it takes with it), or one inside code.
  void Glyph(InlineState& state, char32_t cp, int line);
  void Separator(InlineState& state, InlineChar::Kind kind, int line);
  void MarkupChar(InlineState& state, std::string_view text, size_t& i, char32_t cp, int line);
  void CodeChar(InlineState& state, std::string_view text, size_t& i, char32_t cp, int line);
  void ToggleAccent(InlineState& state, int line);
  void OpenLink(InlineState& state, int line);
  void CloseLink(InlineState& state, std::string_view text, size_t& i, char32_t cp, int line);
  void OpenStyle(InlineState& state, std::string_view text, size_t& i, int line);
  void CloseStyle(InlineState& state, char32_t cp, int line);
  // The link's target, read when its text is closed.
  void SetLinkTarget(LinkRef& ref, std::string_view target, int line);
  void Finish();

  const PageOptions& options;
  std::map<std::string, int> styles;
  int namedStyles = 0;  // styles named by @style
  PageResult result;
  std::set<std::pair<int, std::string>> reported;
  std::set<std::string> pictureNames;
  bool stopped = false;

  std::vector<PageBuild> pages;
  std::vector<LinkRef> links;

  // Settings that hold for the blocks that follow.
  int marginLeft = 0;
  int marginRight = 0;
  bool center = false;
  std::vector<int> tabs;

  // The block being read, and for a list item the marker it begins with.
  std::optional<OpenBlock> block;
  std::string marker;  // list item marker, empty for a plain paragraph
  int markerLine = 0;

  bool titleSet = false;
  int titleLine = 0;
  int codeLine = 0;  // the @code line of an open code block
};

PageBuild& CPageCompiler::Page() {
  if (pages.empty()) pages.emplace_back();
  return pages.back();
}

bool CPageCompiler::StartPage(int line, const char* refusal) {
  if (pages.size() >= size_t(MAX_PAGES)) {
    Stop(line, refusal);
    return false;
  }
  if (!pages.empty()) SealLast();
  pages.emplace_back();
  return true;
}

void CPageCompiler::PushLine(PageBuild& page, LayoutLine line) {
  ++page.count;
  if (!line.items.empty()) page.used = page.count;
  if (page.count <= MAX_LINES) {
    page.lines.push_back(std::move(line));
  } else if (page.count == MAX_LINES + 1) {
    page.overflowLine = line.sourceLine;
  }
}

void CPageCompiler::SealLast() {
  PageBuild& build = pages.back();
  if (build.sealed) return;
  build.sealed = true;
  std::vector<Diagnostic> errors;
  PageText text = EncodeLines(build.lines, *options.fonts, errors);
  for (Diagnostic& d : errors) Error(d.line, std::move(d.message));
  if (build.used > MAX_LINES) {
    Error(build.overflowLine, "the page has " + std::to_string(build.used) + " lines, " +
                                  std::to_string(build.used - MAX_LINES) +
                                  " more than the 24 a page shows (line 25 starts here); "
                                  "shorten it or start a new page with @page");
  }
  build.text = std::move(text.text);
  build.spans = std::move(text.spans);
  build.sourceLine = build.line;
  for (const LayoutLine& l : build.lines) {
    if (build.sourceLine == 0) build.sourceLine = l.sourceLine;
  }
  if (build.sourceLine == 0 && pages.size() > 1) build.sourceLine = pages[pages.size() - 2].sourceLine;
  std::vector<LayoutLine>().swap(build.lines);
}

BlockStyle CPageCompiler::Style() const {
  BlockStyle style;
  style.areaLeft = PAGE_TEXT_LEFT + marginLeft;
  style.areaRight = PAGE_WIDTH - PAGE_TEXT_LEFT - marginRight;
  style.center = center;
  style.tabs = tabs;
  return style;
}

int CPageCompiler::StyleFont(std::string_view name, int line) {
  auto it = styles.find(std::string(name));
  if (it == styles.end()) {
    std::string known;
    for (const auto& [n, f] : styles) known += (known.empty() ? "" : ", ") + n;
    Error(line, "unknown style '" + std::string(name) + "' (styles: " + known + ")");
    return 1;
  }
  return it->second;
}

bool CPageCompiler::Encode(char32_t cp, int font, int line, uint8_t& byte) {
  int b = EncodeChar(options.codePage, cp);
  if (b < 0) {
    Error(line, std::string("the code page ") + std::string(CodePageName(options.codePage)) + " has no " +
                    DescribeChar(cp));
    return false;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "%02X", unsigned(b) & 0xFFu);
  if (IsTextControlByte(uint8_t(b))) {
    Error(line, DescribeChar(cp) + " encodes to byte " + hex +
                    ", which page text reserves for its control codes");
    return false;
  }
  if (options.fonts != nullptr && !options.fonts->Covers(font, uint8_t(b))) {
    Error(line, "font " + std::to_string(font) + " has no glyph for " + DescribeChar(cp) +
                    " (byte " + hex + ")");
    return false;
  }
  byte = uint8_t(b);
  return true;
}

void CPageCompiler::SetLinkTarget(LinkRef& ref, std::string_view target, int line) {
  target = Trim(target);
  if (target.empty()) {
    Error(line, "a link needs a target: [text](file.tda), [text](#3), [text](music2.xm) or "
                "[text](silence)");
  }
  size_t hash = target.find('#');
  if (hash != std::string_view::npos) {
    ref.name = std::string(target.substr(0, hash));
    std::string_view where = target.substr(hash + 1);
    if (LooksLikeNumber(where)) {
      if (auto number = ReadWholeNumber(where, 1, MAX_PAGES)) {
        ref.page = *number;
      } else {
        Error(line, "page " + Shown(where.substr(0, 24)) + " does not exist: pages are numbered 1 to " +
                        std::to_string(MAX_PAGES));
        ref.page = 1;
      }
    } else if (!ref.name.empty()) {
      Error(line, "'" + std::string(where) + "' is not a page number; page names (#name) "
                                             "only reach pages of this file");
      ref.page = 1;
    } else if (where.empty()) {
      Error(line, "a link to a page of this file needs its number or name after '#'");
      ref.page = 1;
    } else {
      ref.label = std::string(where);
      ref.page = 1;
    }
    if (ref.name.empty()) {
      if (options.selfName.empty()) {
        Error(line, "a link within the file needs the file's own name (give the page file a "
                    "name ending in .tda)");
      }
      ref.name = options.selfName;
    }
  } else {
    ref.name = std::string(target);
    ref.page = (HasExtension(target, ".tda")) ? 1 : 0;
  }
  if (ref.name.size() > size_t(NAME_LENGTH)) {
    Error(line, "the name '" + ref.name + "' is longer than 12 characters");
  }
}

void CPageCompiler::Glyph(InlineState& state, char32_t cp, int line) {
  uint8_t byte;
  if (cp == 0xA0) cp = ' ';  // a space that never breaks a line
  if (Encode(cp, state.Font(), line, byte)) {
    InlineChar c;
    c.kind = InlineChar::GLYPH;
    c.byte = byte;
    c.font = state.Font();
    c.link = state.linkId;
    c.line = line;
    block->wrapper.Add(c);
  }
}

void CPageCompiler::Separator(InlineState& state, InlineChar::Kind kind, int line) {
  InlineChar c;
  c.kind = kind;
  c.font = state.Font();
  c.link = state.linkId;
  c.line = line;
  if (kind == InlineChar::SPACE && options.fonts != nullptr && !options.fonts->Covers(c.font, 0x20)) {
    Error(line, "font " + std::to_string(c.font) + " has no space glyph");
  }
  block->wrapper.Add(c);
}

void CPageCompiler::CodeChar(InlineState& state, std::string_view text, size_t& i, char32_t cp, int line) {
  if (cp == '`') {
    state.marks.pop_back();
  } else if (cp == '\\' && i < text.size() && text[i] == '`') {
    ++i;
    Glyph(state, '`', line);
  } else if (cp == ' ') {
    Separator(state, InlineChar::SPACE, line);
  } else {
    Glyph(state, cp, line);
  }
}

void CPageCompiler::ToggleAccent(InlineState& state, int line) {
  std::vector<InlineMark>& marks = state.marks;
  if (!marks.empty() && marks.back().kind == InlineMark::ACCENT) {
    marks.pop_back();
  } else if (std::any_of(marks.begin(), marks.end(),
                         [](const InlineMark& m) { return m.kind == InlineMark::ACCENT; })) {
    Error(line, "'*' closes emphasis across a link or a style; close those first");
  } else {
    marks.push_back({InlineMark::ACCENT, StyleFont("accent", line), line});
  }
}

void CPageCompiler::OpenLink(InlineState& state, int line) {
  if (state.linkId >= 0) {
    Error(line, "a link cannot hold another link");
    return;
  }
  if (links.size() >= size_t(MAX_FILE_LINKS)) {
    Stop(line, "more than " + std::to_string(MAX_FILE_LINKS) + " links: a page file holds " +
                   std::to_string(MAX_PAGES) + " pages of " + std::to_string(PAGE_LINK_COUNT) + " links");
    return;
  }
  // The link's number is given now, so that its text can be set as it is
  // read; its target comes when the text is closed.
  LinkRef& ref = links.emplace_back();
  ref.line = line;
  state.marks.push_back({InlineMark::LINK, StyleFont("link", line), line});
  state.linkId = int(links.size()) - 1;
}

void CPageCompiler::CloseLink(InlineState& state, std::string_view text, size_t& i, char32_t cp, int line) {
  if (state.marks.empty() || state.marks.back().kind != InlineMark::LINK) {
    Glyph(state, cp, line);
    return;
  }
  state.marks.pop_back();
  LinkRef& ref = links[size_t(state.linkId)];
  state.linkId = -1;
  if (i >= text.size() || text[i] != '(') {
    Error(line, "a link's text must be followed by its target: [text](target)");
    ref.broken = true;
    return;
  }
  size_t close = text.find(')', i);
  if (close == std::string_view::npos) {
    Error(line, "the link target has no closing ')'");
    ref.broken = true;
    i = text.size();
    return;
  }
  ref.line = line;
  SetLinkTarget(ref, text.substr(i + 1, close - i - 1), line);
  i = close + 1;
}

void CPageCompiler::OpenStyle(InlineState& state, std::string_view text, size_t& i, int line) {
  // The name runs to the first space or '}'. Where that is was found for an
  // earlier '{' of the piece if it lies at or after this one.
  size_t end = state.styleEnd;
  if (end == std::string_view::npos || end < i) {
    end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '}') ++end;
    state.styleEnd = end;
  }
  std::string_view name = text.substr(i, end - i);
  if (name.empty() || end >= text.size() || text[end] != ' ') {
    Error(line, "a style span is written {style text}");
    return;
  }
  i = end + 1;
  if (state.braces + state.excessBraces >= MAX_STYLE_DEPTH) {
    // Counted, so that its '}' closes it and nothing else.
    Error(line, "style spans nest more than " + std::to_string(MAX_STYLE_DEPTH) + " deep");
    ++state.excessBraces;
    return;
  }
  state.marks.push_back({InlineMark::BRACE, StyleFont(name, line), line});
  ++state.braces;
}

void CPageCompiler::CloseStyle(InlineState& state, char32_t cp, int line) {
  if (state.excessBraces > 0) {
    --state.excessBraces;
  } else if (!state.marks.empty() && state.marks.back().kind == InlineMark::BRACE) {
    state.marks.pop_back();
    --state.braces;
  } else {
    Glyph(state, cp, line);
  }
}

void CPageCompiler::MarkupChar(InlineState& state, std::string_view text, size_t& i, char32_t cp, int line) {
  switch (cp) {
    case '\\':
      if (i >= text.size()) {
        Separator(state, InlineChar::BREAK, line);
      } else {
        Glyph(state, DecodeUtf8(text, i), line);
      }
      break;
    case '*':
      ToggleAccent(state, line);
      break;
    case '`':
      state.marks.push_back({InlineMark::CODE, StyleFont("code", line), line});
      break;
    case '[':
      OpenLink(state, line);
      break;
    case ']':
      CloseLink(state, text, i, cp, line);
      break;
    case '{':
      OpenStyle(state, text, i, line);
      break;
    case '}':
      CloseStyle(state, cp, line);
      break;
    case ' ':
      Separator(state, InlineChar::SPACE, line);
      break;
    case '\t':
      Separator(state, InlineChar::TAB, line);
      break;
    default:
      Glyph(state, cp, line);
  }
}

void CPageCompiler::BeginBlock(const BlockStyle& style, int baseFont) {
  EndBlock();
  block.emplace(style, *options.fonts, baseFont);
}

void CPageCompiler::BlockPiece(std::string_view text, int line) {
  InlineState& state = block->state;
  if (block->anyPiece) Separator(state, InlineChar::SPACE, line);
  block->anyPiece = true;
  state.styleEnd = std::string_view::npos;
  size_t i = 0;
  while (i < text.size() && !stopped) {
    char32_t cp = DecodeUtf8(text, i);
    if (!state.marks.empty() && state.marks.back().kind == InlineMark::CODE) {
      CodeChar(state, text, i, cp, line);
    } else {
      MarkupChar(state, text, i, cp, line);
    }
  }
  Deliver(false);
}

void CPageCompiler::Deliver(bool last) {
  std::vector<LayoutLine> lines = block->wrapper.TakeLines();
  // A block that makes no line still ends what came before it with its gap.
  if (lines.empty() && !(last && !block->delivered)) return;
  block->delivered = true;
  AddLines(std::move(lines));
}

void CPageCompiler::EndBlock() {
  if (!block) return;
  InlineState& state = block->state;
  for (const InlineMark& m : state.marks) {
    const char* what = m.kind == InlineMark::ACCENT ? "'*' (emphasis) is not closed"
                       : m.kind == InlineMark::CODE ? "'`' (code) is not closed"
                       : m.kind == InlineMark::LINK ? "'[' (link) is not closed with ](target)"
                                                    : "'{' (style) is not closed with '}'";
    Error(m.line, what);
  }
  if (state.linkId >= 0) links[size_t(state.linkId)].broken = true;
  block->wrapper.End();
  if (!stopped) Deliver(true);
  block.reset();
}

void CPageCompiler::ParagraphPiece(std::string_view text, int line) {
  if (!block) {
    const int body = StyleFont("body", line);
    BlockStyle style = Style();
    std::vector<InlineChar> chars;
    if (!marker.empty()) {
      // The marker, then the item's text; wrapped lines start where the text does.
      int width = 0;
      size_t i = 0;
      while (i < marker.size()) {
        char32_t cp = DecodeUtf8(marker, i);
        uint8_t byte;
        if (Encode(cp, body, markerLine, byte)) {
          InlineChar c;
          c.byte = byte;
          c.font = body;
          c.line = markerLine;
          chars.push_back(c);
          width += std::max(options.fonts->Advance(body, byte), 0);
        }
      }
      InlineChar space;
      space.kind = InlineChar::SPACE;
      space.font = body;
      space.line = markerLine;
      chars.push_back(space);
      style.hang = width + std::max(options.fonts->Advance(body, 0x20), 0);
      marker.clear();
    }
    BeginBlock(style, body);
    for (const InlineChar& c : chars) block->wrapper.Add(c);
  }
  BlockPiece(text, line);
}

void CPageCompiler::AddLines(std::vector<LayoutLine> lines) {
  PageBuild& page = Page();
  if (page.pendingBlank && page.count > 0) {
    LayoutLine empty;
    empty.sourceLine = lines.empty() ? 0 : lines.front().sourceLine;
    PushLine(page, std::move(empty));
  }
  page.pendingBlank = false;
  for (LayoutLine& l : lines) {
    if (options.flow && Page().count >= MAX_LINES) {
      if (!StartPage(l.sourceLine, "the text runs past page 999; a page file holds at most 999 pages")) return;
      // An empty line does not begin a page.
      if (l.items.empty()) continue;
    }
    PushLine(Page(), std::move(l));
  }
}

bool CPageCompiler::PictureRoom(PageBuild& page, int line) {
  if (page.pictures.size() < size_t(MAX_PAGE_PICTURES)) return true;
  Error(line, "page " + std::to_string(pages.size()) + " has more than " + std::to_string(MAX_PAGE_PICTURES) +
                  " pictures");
  return false;
}

void CPageCompiler::NotePicture(const std::string& name) {
  if (pictureNames.insert(name).second) result.pictures.push_back(name);
}

void CPageCompiler::FigureDirective(const std::vector<std::string_view>& args, int line) {
  // A picture as a block of its own: centred, with as many lines left empty
  // as it is high, on the next page when this one has no room for it.
  if (args.size() != 1) {
    Error(line, "@figure takes a picture's name");
    return;
  }
  const std::string picture(args[0]);
  int w = 0, h = 0;
  if (!options.pictureSize || !options.pictureSize(picture, w, h)) {
    Error(line, "the size of the picture " + picture + " is not known (is it in the manifest?)");
    return;
  }
  const int64_t rows = (int64_t(h) + PAGE_LINE_HEIGHT - 1) / PAGE_LINE_HEIGHT;
  if (w < 0 || h < 0 || w > PAGE_WIDTH || rows > MAX_LINES) {
    Error(line, "the picture " + picture + " (" + std::to_string(w) + " x " + std::to_string(h) +
                    ") is larger than the page (640 x 312)");
    return;
  }
  PageBuild* page = &Page();
  if (page->pendingBlank && page->count > 0) PushLine(*page, LayoutLine());
  page->pendingBlank = false;
  if (page->count + rows > MAX_LINES) {
    if (!options.flow) {
      Error(line, "the picture " + picture + " does not fit below the text on this page");
      return;
    }
    if (!StartPage(line, "the text runs past page 999; a page file holds at most 999 pages")) return;
    page = &Page();
  }
  if (!PictureRoom(*page, line)) return;
  const int y = PAGE_TEXT_TOP + PAGE_LINE_HEIGHT * page->count;
  page->pictures.push_back(TdaPicture{picture, (PAGE_WIDTH - w) / 2, y + PAGE_ROW_OFFSET, 0});
  page->pictureLines.push_back(line);
  NotePicture(picture);
  for (int k = 0; k < rows; ++k) {
    LayoutLine empty;
    empty.sourceLine = line;
    PushLine(*page, std::move(empty));
  }
  page->pendingBlank = true;
}

void CPageCompiler::Blank() {
  PageBuild& page = Page();
  if (page.count > 0) page.pendingBlank = true;
}

void CPageCompiler::TitleDirective(std::string_view rest, int line) {
  if (titleSet) Error(line, "the title is already given on line " + std::to_string(titleLine));
  titleSet = true;
  titleLine = line;
  std::string bytes;
  size_t i = 0;
  while (i < rest.size()) {
    char32_t cp = DecodeUtf8(rest, i);
    uint8_t byte;
    if (cp == 0xA0) cp = ' ';
    if (Encode(cp, 1, line, byte)) bytes += char(byte);
    // One more than the title may hold tells that it is too long.
    if (bytes.size() == size_t(PAGE_TITLE_LENGTH)) break;
  }
  if (bytes.size() > size_t(PAGE_TITLE_LENGTH - 1)) {
    Error(line, "the title is longer than 79 characters");
    bytes.resize(PAGE_TITLE_LENGTH - 1);
  }
  int width = StringWidth(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                          *options.fonts, 1);
  if (width > PAGE_TITLE_WIDTH) {
    Error(line, "the title is " + std::to_string(width) +
                    " pixels wide in font 1; the title strip holds 410");
  }
  result.file.title = bytes;
}

void CPageCompiler::PageDirective(const std::vector<std::string_view>& args, int line) {
  if (args.size() > 1) Error(line, "@page takes at most one name");
  if (!pages.empty() && !StartPage(line, "this is page 1000; a page file holds at most 999 pages")) return;
  PageBuild& page = Page();
  page.line = line;
  if (!args.empty()) page.label = std::string(args[0]);
  marginLeft = marginRight = 0;
  center = false;
}

void CPageCompiler::HeadingDirective(std::string_view name, std::string_view rest, int line) {
  if (rest.empty()) Error(line, "@" + std::string(name) + " needs its text");
  BlockStyle style = Style();
  style.center = name == "heading";
  BeginBlock(style, StyleFont("heading", line));
  BlockPiece(rest, line);
  EndBlock();
}

void CPageCompiler::AlignDirective(const std::vector<std::string_view>& args, int line) {
  if (args.size() == 1 && args[0] == "center") center = true;
  else if (args.size() == 1 && args[0] == "left") center = false;
  else Error(line, "@align takes left or center");
}

void CPageCompiler::MarginDirective(const std::vector<std::string_view>& args, int line) {
  if (args.size() > 2) {
    Error(line, "@margin takes a left and a right margin in pixels (or none, to reset)");
    return;
  }
  std::optional<int> margins[2] = {0, 0};
  const char* what[2] = {"@margin's left margin", "@margin's right margin"};
  for (size_t k = 0; k < args.size(); ++k) {
    margins[k] = ReadWholeNumber(args[k], 0, MAX_MARGINS);
    if (!margins[k]) {
      Error(line, NumberProblem(what[k], args[k], 0, MAX_MARGINS));
      return;
    }
  }
  if (*margins[0] + *margins[1] > MAX_MARGINS) {
    Error(line, "@margin: the margins add up to " + std::to_string(*margins[0] + *margins[1]) +
                    " pixels; at most " + std::to_string(MAX_MARGINS) + ", which leaves " + std::to_string(MIN_TEXT_WIDTH) + " for text");
    return;
  }
  marginLeft = *margins[0];
  marginRight = *margins[1];
}

void CPageCompiler::TabsDirective(const std::vector<std::string_view>& args, int line) {
  std::vector<int> stops;
  if (args.size() > size_t(MAX_TAB_STOPS)) {
    Error(line, "@tabs takes at most " + std::to_string(MAX_TAB_STOPS) + " tab stops");
    tabs.clear();
    return;
  }
  for (std::string_view a : args) {
    auto v = ReadWholeNumber(a, 1, TEXT_AREA_WIDTH);
    if (!v) {
      Error(line, NumberProblem("@tabs: a stop", a, 1, TEXT_AREA_WIDTH));
      stops.clear();
      break;
    }
    if (!stops.empty() && *v <= stops.back()) {
      Error(line, "@tabs takes tab stops in pixels, rising from left to right");
      stops.clear();
      break;
    }
    stops.push_back(*v);
  }
  tabs = stops;
}

void CPageCompiler::SpaceDirective(const std::vector<std::string_view>& args, int line) {
  std::optional<int> n = args.empty() ? 1 : ReadWholeNumber(args[0], 1, MAX_LINES);
  if (args.size() > 1) {
    Error(line, "@space takes one number of empty lines, 1 to 24");
  } else if (!n) {
    Error(line, NumberProblem("@space", args[0], 1, MAX_LINES));
  } else {
    PageBuild& page = Page();
    page.pendingBlank = false;
    for (int k = 0; k < *n; ++k) {
      LayoutLine empty;
      empty.sourceLine = line;
      PushLine(page, std::move(empty));
    }
  }
}

void CPageCompiler::PictureDirective(const std::vector<std::string_view>& args, int line) {
  // @picture NAME X Y [transparent|opaque], or Y written as "line N".
  size_t at = 3;
  bool byLine = args.size() > 3 && args[2] == "line";
  if (byLine) at = 4;
  bool transparent = false;
  bool bad = args.size() < at || args.size() > at + 1;
  if (!bad && args.size() == at + 1) {
    if (args[at] == "transparent") transparent = true;
    else if (args[at] != "opaque") bad = true;
  }
  if (bad) {
    Error(line, "@picture takes a name, a column and a row (or 'line N'), then "
                "'transparent' or 'opaque'");
    return;
  }
  std::optional<int> x = ReadWholeNumber(args[1], 0, PAGE_WIDTH - 1);
  if (!x) {
    Error(line, NumberProblem("@picture's column", args[1], 0, PAGE_WIDTH - 1));
    return;
  }
  std::optional<int> y;
  if (byLine) {
    std::optional<int> n = ReadWholeNumber(args[3], 1, MAX_LINES);
    if (!n) {
      Error(line, NumberProblem("@picture's line", args[3], 1, MAX_LINES));
      return;
    }
    y = PAGE_TEXT_TOP + PAGE_LINE_HEIGHT * (*n - 1);
  } else {
    y = ReadWholeNumber(args[2], 0, PAGE_HEIGHT - 1);
    if (!y) {
      Error(line, NumberProblem("@picture's row", args[2], 0, PAGE_HEIGHT - 1));
      return;
    }
  }
  std::string picture(args[0]);
  if (picture.size() > size_t(NAME_LENGTH)) {
    Error(line, "the name '" + picture + "' is longer than 12 characters");
  }
  int w = 0, h = 0;
  if (options.pictureSize && options.pictureSize(picture, w, h)) {
    if (int64_t(*x) + w > PAGE_WIDTH || int64_t(*y) + h > PAGE_HEIGHT) {
      Error(line, "the picture " + picture + " (" + std::to_string(w) + " x " + std::to_string(h) +
                      ") at " + std::to_string(*x) + ", " + std::to_string(*y) +
                      " reaches past the page (640 x 320)");
    }
  }
  PageBuild& page = Page();
  if (!PictureRoom(page, line)) return;
  NotePicture(picture);
  page.pictures.push_back(TdaPicture{picture, *x, *y + PAGE_ROW_OFFSET, transparent ? 1 : 0});
  page.pictureLines.push_back(line);
}

void CPageCompiler::StyleDirective(const std::vector<std::string_view>& args, int line) {
  auto font = args.size() == 2 ? ReadWholeNumber(args[1], 1, FONT_COUNT) : std::nullopt;
  if (!font) {
    Error(line, "@style takes a name and a font number, 1 to 5");
  } else if (!styles.count(std::string(args[0])) && namedStyles == MAX_STYLES) {
    Error(line, "a file names at most " + std::to_string(MAX_STYLES) + " styles with @style");
  } else {
    if (!styles.count(std::string(args[0]))) ++namedStyles;
    styles[std::string(args[0])] = *font;
  }
}

void CPageCompiler::Directive(std::string_view text, int line) {
  size_t space = text.find_first_of(" \t");
  std::string_view name = text.substr(1, space == std::string_view::npos ? text.size() - 1 : space - 1);
  std::string_view rest = space == std::string_view::npos ? std::string_view() : Trim(text.substr(space));
  std::vector<std::string_view> args = Words(rest, MAX_DIRECTIVE_WORDS);

  if (name == "title") {
    TitleDirective(rest, line);
  } else if (name == "page") {
    PageDirective(args, line);
  } else if (name == "heading" || name == "subhead") {
    HeadingDirective(name, rest, line);
  } else if (name == "align") {
    AlignDirective(args, line);
  } else if (name == "margin") {
    MarginDirective(args, line);
  } else if (name == "tabs") {
    TabsDirective(args, line);
  } else if (name == "space") {
    SpaceDirective(args, line);
  } else if (name == "picture") {
    PictureDirective(args, line);
  } else if (name == "style") {
    StyleDirective(args, line);
  } else if (name == "figure") {
    FigureDirective(args, line);
  } else {
    Error(line, "unknown directive @" + Shown(name.substr(0, 24)) +
                    " (directives: title, page, heading, subhead, align, margin, tabs, space, "
                    "picture, figure, code, style)");
  }
}

void CPageCompiler::Finish() {
  if (pages.empty()) pages.emplace_back();
  SealLast();
  if (stopped) return;
  std::map<std::string, int> labels;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].label.empty()) continue;
    auto [it, fresh] = labels.emplace(pages[i].label, int(i) + 1);
    if (!fresh) Error(pages[i].line, "the page name '" + pages[i].label + "' is used twice");
  }
  const int pageCount = int(pages.size());
  for (LinkRef& ref : links) {
    if (ref.broken) continue;
    bool self = !options.selfName.empty() && ref.name == options.selfName;
    if (!ref.label.empty()) {
      auto it = labels.find(ref.label);
      if (it == labels.end()) {
        Error(ref.line, "no page is named '" + ref.label + "' (name pages with @page NAME)");
      } else {
        ref.page = it->second;
      }
    } else if (self && ref.page > pageCount) {
      Error(ref.line, "this file has no page " + std::to_string(ref.page) + " (it has " +
                          std::to_string(pageCount) + ")");
    }
  }

  for (int p = 0; p < pageCount; ++p) {
    PageBuild& build = pages[size_t(p)];
    TdaPage page;
    page.number = p + 1;
    page.pictures = std::move(build.pictures);
    page.text = std::move(build.text);
    PageSourceLines where;
    where.line = build.sourceLine;
    where.pictures = std::move(build.pictureLines);
    for (const LinkSpan& span : build.spans) {
      const LinkRef& ref = links[size_t(span.link)];
      if (ref.broken) continue;
      if (page.links.size() == size_t(PAGE_LINK_COUNT)) {
        Error(ref.line, "page " + std::to_string(p + 1) +
                            " has more than 40 links (a link that wraps takes one per line)");
        break;
      }
      const int rowTop = PAGE_TEXT_TOP + PAGE_LINE_HEIGHT * span.line;
      TdaLink link;
      link.left = span.left - 1;
      link.right = span.right + 1;
      link.top = rowTop - 1 + PAGE_SCREEN_TOP - PAGE_ROW_OFFSET;
      link.bottom = rowTop + GLYPH_HEIGHT + PAGE_SCREEN_TOP - PAGE_ROW_OFFSET;
      link.page = ref.page;
      link.name = ref.name;
      page.links.push_back(link);
      where.links.push_back(ref.line);
    }
    result.file.pages.push_back(std::move(page));
    result.sourceLines.push_back(std::move(where));
  }
}

bool CPageCompiler::FontsReady() {
  if (options.fonts == nullptr) {
    result.errors.push_back({0, "no fonts to measure the text with"});
    return false;
  }
  for (int f = 1; f <= FONT_COUNT; ++f) {
    if (!options.fonts->Loaded(f)) {
      result.errors.push_back({0, "the advances of font " + std::to_string(f) + " are missing"});
      return false;
    }
  }
  return true;
}

void CPageCompiler::CodeLine(std::string_view raw, int line) {
  // A code line as it stands: every space kept, tabs to steps of four.
  const int font = StyleFont("code", line);
  LayoutLine out;
  out.sourceLine = line;
  out.startX = PAGE_TEXT_LEFT + marginLeft;
  size_t i = 0;
  int column = 0;
  while (i < raw.size()) {
    char32_t cp = DecodeUtf8(raw, i);
    int repeat = 1;
    if (cp == '\t') {
      cp = ' ';
      repeat = 4 - column % 4;
    }
    uint8_t byte;
    if (!Encode(cp == 0xA0 ? ' ' : cp, font, line, byte)) continue;
    for (int k = 0; k < repeat; ++k, ++column) {
      if (out.items.size() == size_t(MAX_LINE_CELLS)) {
        out.overfull = true;
        break;
      }
      out.items.push_back(LayoutItem{LayoutItem::GLYPH, byte, font, -1, 0});
    }
    if (out.overfull) break;
  }
  std::vector<LayoutLine> lines;
  lines.push_back(std::move(out));
  AddLines(std::move(lines));
}

// Whether a line of page markup reads as Markdown: a "#" heading or a "```" fence.
bool LooksLikeMarkdown(std::string_view raw) {
  size_t hashes = 0;
  while (hashes < raw.size() && raw[hashes] == '#') ++hashes;
  if (hashes >= 1 && hashes <= 6 && hashes < raw.size() && raw[hashes] == ' ') return true;
  return raw.rfind("```", 0) == 0 || raw.rfind("~~~", 0) == 0;
}

void CPageCompiler::TextLine(std::string_view raw, int line) {
  if (!raw.empty() && raw[0] == '%') return;
  if (raw.find('\0') != std::string_view::npos) {
    Error(line, "a NUL byte: this is not a text file");
    return;
  }
  if (LooksLikeMarkdown(raw)) {
    Error(line, "this line is Markdown, not page markup: name a Markdown source .md (page "
                "markup writes @heading and @code)");
    return;
  }
  std::string_view text = Trim(raw);
  if (text.empty()) {
    FlushParagraph();
    Blank();
    return;
  }
  if (raw[0] == '@') {
    FlushParagraph();
    if (Trim(raw) == "@code") {
      codeLine = line;
    } else if (Trim(raw) == "@end") {
      Error(line, "@end without @code");
    } else {
      Directive(text, line);
    }
    return;
  }
  // A line with a tab is a row of its own, such as a key and its meaning:
  // it is not joined to the lines around it.
  if (raw.find('\t') != std::string_view::npos) {
    FlushParagraph();
    std::string_view row = raw;
    while (!row.empty() && row.front() == ' ') row.remove_prefix(1);
    while (!row.empty() && (row.back() == ' ' || row.back() == '\t')) row.remove_suffix(1);
    ParagraphPiece(row, line);
    FlushParagraph();
    return;
  }
  // A list item: "- ", "· " or "12. " opens a paragraph of its own.
  size_t space = text.find(' ');
  if (space != std::string_view::npos && raw[0] != ' ' && raw[0] != '\t') {
    std::string_view head = text.substr(0, space);
    bool numbered = head.size() >= 2 && head.back() == '.' &&
                    std::all_of(head.begin(), head.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
    if (head == "-" || head == "\xC2\xB7" || numbered) {
      FlushParagraph();
      marker = std::string(head);
      markerLine = line;
      text = Trim(text.substr(space));
    }
  }
  ParagraphPiece(text, line);
}

PageResult CPageCompiler::Run(std::string_view source) {
  if (!FontsReady()) return result;
  if (std::optional<Diagnostic> tooLarge = SourceSizeProblem(source)) {
    result.errors.push_back(std::move(*tooLarge));
    return result;
  }
  // Line by line as the source stands: nothing is kept of a line once read
  // but what it made.
  size_t start = 0;
  int line = 0;
  while (start < source.size() && !stopped) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view raw = source.substr(start, end - start);
    start = end + 1;
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (!ValidUtf8(raw)) {
      // Bad bytes are an error of their line; a U+FFFD written as such is a
      // character like any other (one that no code page has).
      Error(line, "the line is not valid UTF-8");
      continue;
    }
    if (codeLine == 0) {
      TextLine(raw, line);
    } else if (Trim(raw) == "@end") {
      codeLine = 0;
    } else {
      CodeLine(raw, line);
    }
  }
  if (stopped) return result;
  FlushParagraph();
  if (codeLine != 0) Error(codeLine, "@code is not closed with @end");
  Finish();
  return result;
}

}  // namespace

std::optional<Diagnostic> SourceSizeProblem(std::string_view source) {
  if (source.size() <= PAGE_SOURCE_MAX_BYTES) return std::nullopt;
  const int line = 1 + int(std::count(source.begin(), source.begin() + PAGE_SOURCE_MAX_BYTES, '\n'));
  return Diagnostic{line, "the source passes " + std::to_string(PAGE_SOURCE_MAX_BYTES >> 20) +
                              " MiB on this line; a page source holds at most " +
                              std::to_string(PAGE_SOURCE_MAX_BYTES) + " bytes"};
}

std::vector<uint8_t> ReadPageSource(const std::filesystem::path& file) {
  CInputFile input(file);
  const int64_t most = int64_t(PAGE_SOURCE_MAX_BYTES) + 1;
  std::vector<uint8_t> bytes(size_t(std::min(input.Size(), most)));
  input.ReadAt(0, bytes);
  return bytes;
}

PageResult CompilePage(std::string_view source, const PageOptions& options) {
  CPageCompiler compiler(options);
  PageResult result = compiler.Run(source);
  std::stable_sort(result.errors.begin(), result.errors.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  return result;
}
