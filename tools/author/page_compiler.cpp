#include "author/page_compiler.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <set>

#include "files/plain_name.h"

std::map<std::string, int> DefaultStyles() {
  return {{"body", 1}, {"heading", 2}, {"link", 3}, {"code", 4}, {"accent", 5}};
}

std::string FormatDiagnostic(const std::string& file, const Diagnostic& d) {
  if (d.line <= 0) return file + ": " + d.message;
  return file + ":" + std::to_string(d.line) + ": " + d.message;
}

namespace {

std::string_view Trim(std::string_view s) {
  size_t a = 0;
  while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
  size_t b = s.size();
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

std::optional<int> ParseInt(std::string_view s) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// A link as written: its target and where.
struct LinkRef {
  std::string name;
  int page = 0;       // 0: a module (or "silence")
  std::string label;  // a page of this file named by @page
  int line = 0;
};

struct PageBuild {
  int line = 0;  // the @page line, 0 when implicit
  std::string label;
  std::vector<LayoutLine> lines;
  std::vector<TdaPicture> pictures;
  std::vector<int> pictureLines;
  bool pendingBlank = false;
};

// One line of a paragraph as written, with its source line.
struct SourcePiece {
  std::string_view text;
  int line;
};

// Inline markup opened and not yet closed: emphasis, code, a link or a style span.
struct InlineMark {
  enum Kind { ACCENT, CODE, LINK, BRACE };
  Kind kind;
  int font;
  int line;
  int link;  // LINK: where its text begins among the characters made
};

// What ParseInline has open while it reads a block, innermost mark last, and
// the characters made so far.
struct InlineState {
  int baseFont = 1;
  std::vector<InlineMark> marks;
  std::vector<InlineChar> out;
  int linkId = -1;  // the link whose text is being read
  int Font() const { return marks.empty() ? baseFont : marks.back().font; }
};

class CPageCompiler {
 public:
  CPageCompiler(const PageOptions& options) : options(options), styles(options.styles) {}

  PageResult Run(std::string_view source);

 private:
  void Error(int line, std::string message) {
    if (reported.insert({line, message}).second) result.errors.push_back({line, std::move(message)});
  }

  // Whether every font's advances are there to measure with; reports which not.
  bool FontsReady();
  // One source line outside a code block, or one inside it.
  void TextLine(std::string_view raw, int line);
  void CodeLine(std::string_view raw, int line);
  PageBuild& Page();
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
  void FlushParagraph();
  void AddLines(std::vector<LayoutLine> lines);
  void NewPage();
  void FigureDirective(const std::vector<std::string_view>& args, int line);
  void Blank();
  BlockStyle Style() const;

  int StyleFont(std::string_view name, int line);
  // Encodes one character for `font`; false after reporting why it cannot be.
  bool Encode(char32_t cp, int font, int line, uint8_t& byte);
  std::vector<InlineChar> ParseInline(const std::vector<SourcePiece>& pieces, int baseFont);
  // The steps of ParseInline: one character made, one markup character read
  // (advancing `i` past what it takes with it), or one inside code.
  void Glyph(InlineState& state, char32_t cp, int line);
  void Separator(InlineState& state, InlineChar::Kind kind, int line);
  void MarkupChar(InlineState& state, std::string_view text, size_t& i, char32_t cp, int line);
  void CodeChar(InlineState& state, std::string_view text, size_t& i, char32_t cp, int line);
  void ToggleAccent(InlineState& state, int line);
  void OpenLink(InlineState& state, int line);
  void CloseLink(InlineState& state, std::string_view text, size_t& i, char32_t cp, int line);
  void OpenStyle(InlineState& state, std::string_view text, size_t& i, int line);
  int AddLink(std::string_view target, int line);
  void Finish();

  const PageOptions& options;
  std::map<std::string, int> styles;
  PageResult result;
  std::set<std::pair<int, std::string>> reported;

  std::vector<PageBuild> pages;
  std::vector<LinkRef> links;

  // Settings that hold for the blocks that follow.
  int marginLeft = 0;
  int marginRight = 0;
  bool center = false;
  std::vector<int> tabs;

  // The paragraph being gathered.
  std::vector<SourcePiece> paragraph;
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
  if (cp == 0xFFFD) {
    Error(line, "the line is not valid UTF-8");
    return false;
  }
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

int CPageCompiler::AddLink(std::string_view target, int line) {
  LinkRef ref;
  ref.line = line;
  target = Trim(target);
  if (target.empty()) {
    Error(line, "a link needs a target: [text](file.tda), [text](#3), [text](music2.xm) or "
                "[text](silence)");
  }
  size_t hash = target.find('#');
  if (hash != std::string_view::npos) {
    ref.name = std::string(target.substr(0, hash));
    std::string_view where = target.substr(hash + 1);
    if (auto number = ParseInt(where)) {
      ref.page = *number;
      if (ref.page < 1 || ref.page > MAX_PAGES) {
        Error(line, "page " + std::string(where) + " does not exist: pages are numbered 1 to 999");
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
  links.push_back(ref);
  return int(links.size()) - 1;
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
    state.out.push_back(c);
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
  state.out.push_back(c);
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
    marks.push_back({InlineMark::ACCENT, StyleFont("accent", line), line, -1});
  }
}

void CPageCompiler::OpenLink(InlineState& state, int line) {
  if (state.linkId >= 0) {
    Error(line, "a link cannot hold another link");
    return;
  }
  state.marks.push_back({InlineMark::LINK, StyleFont("link", line), line, -1});
  state.linkId = -2;  // its number is known once its target has been read
  state.marks.back().link = int(state.out.size());
}

void CPageCompiler::CloseLink(InlineState& state, std::string_view text, size_t& i, char32_t cp, int line) {
  if (state.marks.empty() || state.marks.back().kind != InlineMark::LINK) {
    Glyph(state, cp, line);
    return;
  }
  size_t textStart = size_t(state.marks.back().link);
  state.marks.pop_back();
  if (i >= text.size() || text[i] != '(') {
    Error(line, "a link's text must be followed by its target: [text](target)");
    state.linkId = -1;
    return;
  }
  size_t close = text.find(')', i);
  if (close == std::string_view::npos) {
    Error(line, "the link target has no closing ')'");
    state.linkId = -1;
    i = text.size();
    return;
  }
  int id = AddLink(text.substr(i + 1, close - i - 1), line);
  for (size_t k = textStart; k < state.out.size(); ++k) {
    if (state.out[k].link == -2) state.out[k].link = id;
  }
  state.linkId = -1;
  i = close + 1;
}

void CPageCompiler::OpenStyle(InlineState& state, std::string_view text, size_t& i, int line) {
  size_t end = i;
  while (end < text.size() && text[end] != ' ' && text[end] != '}') ++end;
  std::string_view name = text.substr(i, end - i);
  if (name.empty() || end >= text.size() || text[end] != ' ') {
    Error(line, "a style span is written {style text}");
    return;
  }
  state.marks.push_back({InlineMark::BRACE, StyleFont(name, line), line, -1});
  i = end + 1;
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
      state.marks.push_back({InlineMark::CODE, StyleFont("code", line), line, -1});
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
      if (!state.marks.empty() && state.marks.back().kind == InlineMark::BRACE) {
        state.marks.pop_back();
      } else {
        Glyph(state, cp, line);
      }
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

std::vector<InlineChar> CPageCompiler::ParseInline(const std::vector<SourcePiece>& pieces,
                                                   int baseFont) {
  InlineState state;
  state.baseFont = baseFont;
  for (size_t p = 0; p < pieces.size(); ++p) {
    std::string_view text = pieces[p].text;
    int line = pieces[p].line;
    if (p > 0) Separator(state, InlineChar::SPACE, line);
    size_t i = 0;
    while (i < text.size()) {
      char32_t cp = DecodeUtf8(text, i);
      if (!state.marks.empty() && state.marks.back().kind == InlineMark::CODE) {
        CodeChar(state, text, i, cp, line);
      } else {
        MarkupChar(state, text, i, cp, line);
      }
    }
  }
  for (const InlineMark& m : state.marks) {
    const char* what = m.kind == InlineMark::ACCENT ? "'*' (emphasis) is not closed"
                       : m.kind == InlineMark::CODE ? "'`' (code) is not closed"
                       : m.kind == InlineMark::LINK ? "'[' (link) is not closed with ](target)"
                                                    : "'{' (style) is not closed with '}'";
    Error(m.line, what);
  }
  for (InlineChar& c : state.out) {
    if (c.link == -2) c.link = -1;
  }
  return state.out;
}

void CPageCompiler::AddLines(std::vector<LayoutLine> lines) {
  PageBuild& page = Page();
  if (page.pendingBlank && !page.lines.empty()) {
    LayoutLine empty;
    empty.sourceLine = lines.empty() ? 0 : lines.front().sourceLine;
    page.lines.push_back(empty);
  }
  page.pendingBlank = false;
  for (LayoutLine& l : lines) {
    if (options.flow && Page().lines.size() >= size_t(MAX_LINES)) {
      NewPage();
      // An empty line does not begin a page.
      if (l.items.empty()) continue;
    }
    Page().lines.push_back(std::move(l));
  }
}

void CPageCompiler::NewPage() {
  pages.emplace_back();
  if (pages.size() == size_t(MAX_PAGES) + 1) {
    Error(0, "the text runs past page 999; a page file holds at most 999 pages");
  }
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
  const int rows = (h + PAGE_LINE_HEIGHT - 1) / PAGE_LINE_HEIGHT;
  if (w > PAGE_WIDTH || rows > MAX_LINES) {
    Error(line, "the picture " + picture + " (" + std::to_string(w) + " x " + std::to_string(h) +
                    ") is larger than the page (640 x 312)");
    return;
  }
  PageBuild* page = &Page();
  if (page->pendingBlank && !page->lines.empty()) page->lines.emplace_back();
  page->pendingBlank = false;
  if (page->lines.size() + size_t(rows) > size_t(MAX_LINES)) {
    if (!options.flow) {
      Error(line, "the picture " + picture + " does not fit below the text on this page");
      return;
    }
    NewPage();
    page = &Page();
  }
  const int y = PAGE_TEXT_TOP + PAGE_LINE_HEIGHT * int(page->lines.size());
  page->pictures.push_back(TdaPicture{picture, (PAGE_WIDTH - w) / 2, y + PAGE_ROW_OFFSET, 0});
  page->pictureLines.push_back(line);
  if (std::find(result.pictures.begin(), result.pictures.end(), picture) == result.pictures.end()) {
    result.pictures.push_back(picture);
  }
  for (int k = 0; k < rows; ++k) {
    LayoutLine empty;
    empty.sourceLine = line;
    page->lines.push_back(empty);
  }
  page->pendingBlank = true;
}

void CPageCompiler::Blank() {
  PageBuild& page = Page();
  if (!page.lines.empty()) page.pendingBlank = true;
}

void CPageCompiler::FlushParagraph() {
  if (paragraph.empty()) return;
  const int body = StyleFont("body", paragraph.front().line);
  BlockStyle style = Style();
  std::vector<SourcePiece> pieces = paragraph;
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
  }
  std::vector<InlineChar> text = ParseInline(pieces, body);
  chars.insert(chars.end(), text.begin(), text.end());
  AddLines(WrapBlock(chars, style, *options.fonts));
  paragraph.clear();
  marker.clear();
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
  if (!pages.empty() || !paragraph.empty()) pages.emplace_back();
  PageBuild& page = Page();
  page.line = line;
  if (!args.empty()) page.label = std::string(args[0]);
  marginLeft = marginRight = 0;
  center = false;
  if (pages.size() == size_t(MAX_PAGES) + 1) {
    Error(line, "this is page 1000; a page file holds at most 999 pages");
  }
}

void CPageCompiler::HeadingDirective(std::string_view name, std::string_view rest, int line) {
  if (rest.empty()) Error(line, "@" + std::string(name) + " needs its text");
  BlockStyle style = Style();
  style.center = name == "heading";
  std::vector<InlineChar> chars = ParseInline({SourcePiece{rest, line}}, StyleFont("heading", line));
  AddLines(WrapBlock(chars, style, *options.fonts));
}

void CPageCompiler::AlignDirective(const std::vector<std::string_view>& args, int line) {
  if (args.size() == 1 && args[0] == "center") center = true;
  else if (args.size() == 1 && args[0] == "left") center = false;
  else Error(line, "@align takes left or center");
}

void CPageCompiler::MarginDirective(const std::vector<std::string_view>& args, int line) {
  std::optional<int> left = args.size() > 0 ? ParseInt(args[0]) : 0;
  std::optional<int> right = args.size() > 1 ? ParseInt(args[1]) : 0;
  if (args.size() > 2 || !left || !right || *left < 0 || *right < 0 ||
      *left + *right > PAGE_WIDTH - 2 * PAGE_TEXT_LEFT - 40) {
    Error(line, "@margin takes a left and a right margin in pixels (or none, to reset), "
                "leaving at least 40 pixels for text");
  } else {
    marginLeft = *left;
    marginRight = *right;
  }
}

void CPageCompiler::TabsDirective(const std::vector<std::string_view>& args, int line) {
  std::vector<int> stops;
  for (std::string_view a : args) {
    auto v = ParseInt(a);
    if (!v || *v <= 0 || (!stops.empty() && *v <= stops.back())) {
      Error(line, "@tabs takes tab stops in pixels, rising from left to right");
      stops.clear();
      break;
    }
    stops.push_back(*v);
  }
  tabs = stops;
}

void CPageCompiler::SpaceDirective(const std::vector<std::string_view>& args, int line) {
  std::optional<int> n = args.empty() ? 1 : ParseInt(args[0]);
  if (args.size() > 1 || !n || *n < 1 || *n > MAX_LINES) {
    Error(line, "@space takes a number of empty lines, 1 to 24");
  } else {
    PageBuild& page = Page();
    page.pendingBlank = false;
    for (int k = 0; k < *n; ++k) {
      LayoutLine empty;
      empty.sourceLine = line;
      page.lines.push_back(empty);
    }
  }
}

void CPageCompiler::PictureDirective(const std::vector<std::string_view>& args, int line) {
  // @picture NAME X Y [transparent|opaque], or Y written as "line N".
  size_t at = 3;
  std::optional<int> x = args.size() > 1 ? ParseInt(args[1]) : std::nullopt;
  std::optional<int> y;
  if (args.size() > 3 && args[2] == "line") {
    auto n = ParseInt(args[3]);
    if (n && *n >= 1) y = PAGE_TEXT_TOP + PAGE_LINE_HEIGHT * (*n - 1);
    at = 4;
  } else if (args.size() > 2) {
    y = ParseInt(args[2]);
  }
  bool transparent = false;
  bool bad = !x || !y || args.size() > at + 1;
  if (!bad && args.size() == at + 1) {
    if (args[at] == "transparent") transparent = true;
    else if (args[at] != "opaque") bad = true;
  }
  if (bad) {
    Error(line, "@picture takes a name, a column and a row (or 'line N'), then "
                "'transparent' or 'opaque'");
    return;
  }
  std::string picture(args[0]);
  if (picture.size() > size_t(NAME_LENGTH)) {
    Error(line, "the name '" + picture + "' is longer than 12 characters");
  }
  int w = 0, h = 0;
  if (options.pictureSize && options.pictureSize(picture, w, h)) {
    if (*x < 0 || *y < 0 || *x + w > PAGE_WIDTH || *y + h > PAGE_HEIGHT) {
      Error(line, "the picture " + picture + " (" + std::to_string(w) + " x " + std::to_string(h) +
                      ") at " + std::to_string(*x) + ", " + std::to_string(*y) +
                      " reaches past the page (640 x 320)");
    }
  } else if (*x < 0 || *y < 0 || *x >= PAGE_WIDTH || *y >= PAGE_HEIGHT) {
    Error(line, "the picture's corner " + std::to_string(*x) + ", " + std::to_string(*y) +
                    " lies outside the page (640 x 320)");
  }
  if (std::find(result.pictures.begin(), result.pictures.end(), picture) == result.pictures.end()) {
    result.pictures.push_back(picture);
  }
  Page().pictures.push_back(TdaPicture{picture, *x, *y + PAGE_ROW_OFFSET, transparent ? 1 : 0});
  Page().pictureLines.push_back(line);
}

void CPageCompiler::StyleDirective(const std::vector<std::string_view>& args, int line) {
  auto font = args.size() == 2 ? ParseInt(args[1]) : std::nullopt;
  if (!font || *font < 1 || *font > FONT_COUNT) {
    Error(line, "@style takes a name and a font number, 1 to 5");
  } else {
    styles[std::string(args[0])] = *font;
  }
}

void CPageCompiler::Directive(std::string_view text, int line) {
  size_t space = text.find_first_of(" \t");
  std::string_view name = text.substr(1, space == std::string_view::npos ? text.size() - 1 : space - 1);
  std::string_view rest = space == std::string_view::npos ? std::string_view() : Trim(text.substr(space));
  std::vector<std::string_view> args = Words(rest);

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
    Error(line, "unknown directive @" + std::string(name) +
                    " (directives: title, page, heading, subhead, align, margin, tabs, space, "
                    "picture, figure, code, style)");
  }
}

void CPageCompiler::Finish() {
  if (pages.empty()) pages.emplace_back();
  std::map<std::string, int> labels;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].label.empty()) continue;
    auto [it, fresh] = labels.emplace(pages[i].label, int(i) + 1);
    if (!fresh) Error(pages[i].line, "the page name '" + pages[i].label + "' is used twice");
  }
  const int pageCount = int(std::min(pages.size(), size_t(MAX_PAGES)));
  for (LinkRef& ref : links) {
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
    page.pictures = build.pictures;
    PageText text = EncodeLines(build.lines, *options.fonts, result.errors);
    page.text = std::move(text.text);
    PageSourceLines where;
    where.line = build.line;
    for (const LayoutLine& l : build.lines) {
      if (where.line == 0) where.line = l.sourceLine;
    }
    if (where.line == 0 && !result.sourceLines.empty()) where.line = result.sourceLines.back().line;
    where.pictures = build.pictureLines;
    for (const LinkSpan& span : text.spans) {
      const LinkRef& ref = links[size_t(span.link)];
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
      out.items.push_back(LayoutItem{LayoutItem::GLYPH, byte, font, -1, 0});
    }
  }
  AddLines({out});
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
    paragraph.push_back(SourcePiece{row, line});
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
  paragraph.push_back(SourcePiece{text, line});
}

PageResult CPageCompiler::Run(std::string_view source) {
  if (!FontsReady()) return result;
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    lines.push_back(source.substr(start, end - start));
    start = end + 1;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();

  for (size_t n = 0; n < lines.size(); ++n) {
    const int line = int(n) + 1;
    std::string_view raw = lines[n];
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (codeLine == 0) {
      TextLine(raw, line);
    } else if (Trim(raw) == "@end") {
      codeLine = 0;
    } else {
      CodeLine(raw, line);
    }
  }
  FlushParagraph();
  if (codeLine != 0) Error(codeLine, "@code is not closed with @end");
  Finish();
  return result;
}

}  // namespace

PageResult CompilePage(std::string_view source, const PageOptions& options) {
  CPageCompiler compiler(options);
  PageResult result = compiler.Run(source);
  std::stable_sort(result.errors.begin(), result.errors.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  return result;
}
