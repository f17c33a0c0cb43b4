#include "author/markdown.h"

#include <cmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "files/plain_name.h"
#include "files/shown.h"
#include "format/utf8.h"

namespace fs = std::filesystem;

namespace {

struct CNodeFree {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};

struct CIterFree {
  void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};

// How the author's text goes into the markup.
enum class TextUse {
  SPAN,   // in a paragraph or a heading: the markup's own characters escaped
  TITLE,  // the title strip's text, which @title takes as it stands
  CODE,   // a line of a code block, set as it stands, tabs and all
};

bool IsControl(char32_t cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0); }

// The characters that are markup within a paragraph (docs/pages.md).
bool IsMarkupChar(char32_t cp) {
  return cp == '\\' || cp == '*' || cp == '`' || cp == '[' || cp == ']' || cp == '{' || cp == '}';
}

// Author text in a message: one line, and not too long; a name in quotes.
std::string_view Start(std::string_view text) {
  constexpr size_t MOST = 40;
  if (text.size() <= MOST) return text;
  size_t end = MOST;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}
std::string Excerpt(std::string_view text) {
  return Shown(Start(text)) + (Start(text).size() < text.size() ? "..." : "");
}
std::string QuotedExcerpt(std::string_view text) {
  return QuotedName(Start(text)) + (Start(text).size() < text.size() ? "..." : "");
}

// What a character the code page lacks is written as instead.
const char* Transliteration(char32_t cp) {
  switch (cp) {
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x00AB: case 0x00BB: case 0x2033:
      return "\"";
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
      return "'";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
      return "-";
    case 0x2026:
      return "...";
    case 0x2002: case 0x2003: case 0x2009: case 0x200A: case 0x202F:
      return " ";
    case 0x2022: case 0x00B7:
      return "-";
    case 0x2122:
      return "(TM)";
    case 0x00A9:
      return "(C)";
    case 0x20AC:
      return "EUR";
    case 0x00D7:
      return "x";
    default:
      return nullptr;
  }
}

class CMarkdown {
 public:
  explicit CMarkdown(const MarkdownOptions& options) : options(options) {}
  MarkdownResult Run(std::string_view source);

 private:
  struct Figure {
    std::string name;
    int line;
  };

  void Line(const std::string& text, int source) {
    result.markup += text;
    result.markup += '\n';
    result.sourceLines.push_back(source);
  }
  void Gap(int source) {
    if (!result.markup.empty() && result.markup.size() >= 2 &&
        result.markup.compare(result.markup.size() - 2, 2, "\n\n") != 0) {
      Line("", source);
    }
  }
  void Error(int line, std::string message) { result.errors.push_back({line, std::move(message)}); }

  // Whether quotes and lists, and spans, nest within the limits; reports the
  // first place where they do not. Walks the tree without recursion, so that
  // the walks that recurse below never go deeper than the limits.
  bool NestingFits(cmark_node* document);
  // The one way the author's text goes into the markup (see TextUse): line
  // ends and tabs become spaces, so that text never makes another line or a
  // row; control characters and U+FFFD are refused; characters the code page
  // lacks are written another way where there is one; and in a paragraph the
  // markup's own characters are escaped, so that text is never markup.
  std::string Text(std::string_view text, int line, TextUse use);
  // A link's target as the markup writes it, or "silence" after an error.
  std::string Target(std::string_view url, int line);
  // The markup lines of one paragraph or heading, written as its inlines
  // are read, one for each line of the source.
  struct Lines {
    std::string lead;  // what the first line starts with: a list marker or a directive, and a space
    bool joined;       // a heading: its lines are one line of markup
    int line;          // the source line of the line being written
    bool any = false;
    std::string piece;  // the line being written
    std::vector<Figure> figures;
  };
  // The inline children of a block as markup; a soft break ends a line.
  void Inlines(cmark_node* parent, Lines& lines);
  // The line being written, into the markup.
  void EndLine(Lines& lines);
  // Plain text of the inline children (the title strip takes no markup).
  std::string PlainText(cmark_node* parent, int line);
  // A paragraph (or the text of a heading) as markup lines, the first with `marker`.
  void Paragraph(cmark_node* node, const std::string& marker, const std::string& directive);
  void Block(cmark_node* node);
  void List(cmark_node* node);
  // Margins grown for a quote or what follows in a list item, with the
  // @margin line; false, after an error for the first of them, when they
  // would leave the text too narrow, and the margins stay.
  bool Indent(int left, int right, int line, const char* what);
  void Outdent(int left, int right, int line);
  void Margin(int source);

  const MarkdownOptions& options;
  MarkdownResult result;
  std::set<char32_t> noted;
  bool titled = false;
  int marginLeft = 0;
  int marginRight = 0;
  int unindented = 0;  // quotes and items within one that could not indent
  int accents = 0;     // emphasis open around the text being written
};

bool CMarkdown::NestingFits(cmark_node* document) {
  std::unique_ptr<cmark_iter, CIterFree> iter(cmark_iter_new(document));
  int blocks = 0;
  int spans = 0;
  int line = 1;
  for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter.get());
    if (event == CMARK_EVENT_ENTER && cmark_node_get_start_line(node) > 0) line = cmark_node_get_start_line(node);
    const cmark_node_type type = cmark_node_get_type(node);
    const bool block = type == CMARK_NODE_BLOCK_QUOTE || type == CMARK_NODE_LIST;
    const bool span = type == CMARK_NODE_EMPH || type == CMARK_NODE_STRONG || type == CMARK_NODE_LINK ||
                      type == CMARK_NODE_IMAGE;
    if (!block && !span) continue;
    int& depth = block ? blocks : spans;
    if (event == CMARK_EVENT_EXIT) {
      --depth;
    } else if (++depth > (block ? MARKDOWN_BLOCK_DEPTH : MARKDOWN_SPAN_DEPTH)) {
      Error(line, block ? "quotes and lists nest more than " + std::to_string(MARKDOWN_BLOCK_DEPTH) +
                              " deep here; Markdown nests them at most " +
                              std::to_string(MARKDOWN_BLOCK_DEPTH) + " deep"
                        : "emphasis, links and pictures nest more than " + std::to_string(MARKDOWN_SPAN_DEPTH) +
                              " deep here; Markdown nests them at most " +
                              std::to_string(MARKDOWN_SPAN_DEPTH) + " deep");
      return false;
    }
  }
  return true;
}

std::string CMarkdown::Text(std::string_view text, int line, TextUse use) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // The source was checked to be UTF-8, and cmark keeps it so.
    char32_t cp = DecodeUtf8(text, i);
    if (cp == '\n' || cp == '\r' || (cp == '\t' && use != TextUse::CODE)) cp = ' ';
    if (cp == UTF8_REPLACEMENT) {
      Error(line, "the code page " + std::string(CodePageName(options.codePage)) + " has no " +
                      DescribeChar(cp) + " (the replacement character, which &#0; also stands for)");
      continue;
    }
    if (IsControl(cp) && cp != '\t') {
      Error(line, "the control character " + DescribeChar(cp) + " is not text that a page can show");
      continue;
    }
    const char* other = EncodeChar(options.codePage, cp) < 0 ? Transliteration(cp) : nullptr;
    if (other != nullptr) {
      out += other;
      if (noted.insert(cp).second) {
        std::string shown;
        AppendUtf8(shown, cp);
        result.notes.push_back("line " + std::to_string(line) + ": " + shown + " written as " + other +
                               " (the code page " + std::string(CodePageName(options.codePage)) + " lacks it)");
      }
      continue;
    }
    if (use == TextUse::SPAN && IsMarkupChar(cp)) out += '\\';
    AppendUtf8(out, cp);
  }
  return out;
}

std::string CMarkdown::Target(std::string_view url, int line) {
  if (url.find("://") != std::string_view::npos || url.rfind("mailto:", 0) == 0) {
    Error(line, "the link to " + Excerpt(url) +
                    " leaves the magazine; links reach its pages, its tunes and 'silence'");
    return "silence";
  }
  // The markup reads a target up to the first ')', on one line.
  for (size_t i = 0; i < url.size();) {
    const char32_t cp = DecodeUtf8(url, i);
    if (cp == ')' || cp == ' ' || IsControl(cp)) {
      Error(line, "a link target is a name such as story.tda#2, without ')', spaces or control characters, "
                  "not " + QuotedExcerpt(url));
      return "silence";
    }
  }
  const size_t hash = url.find('#');
  std::string file(url.substr(0, hash));
  const std::string where = hash == std::string_view::npos ? "" : std::string(url.substr(hash));
  if (HasExtension(file, ".md") || HasExtension(file, ".markdown")) {
    file = options.pageName ? options.pageName(file) : PageNameOf(file);
  }
  return file + where;
}

void CMarkdown::Inlines(cmark_node* parent, Lines& lines) {
  std::string& out = lines.piece;
  const int& line = lines.line;
  for (cmark_node* n = cmark_node_first_child(parent); n != nullptr; n = cmark_node_next(n)) {
    const char* literal = cmark_node_get_literal(n);
    const std::string_view text = literal ? literal : "";
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT:
        out += Text(text, line, TextUse::SPAN);
        break;
      case CMARK_NODE_SOFTBREAK:
        EndLine(lines);
        ++lines.line;
        break;
      case CMARK_NODE_LINEBREAK:
        out += '\\';
        EndLine(lines);
        ++lines.line;
        break;
      case CMARK_NODE_CODE:
        // The code style by its name: its text escaped as any other, so that
        // a backslash at its end cannot hide the end of the span.
        out += "{code " + Text(text, line, TextUse::SPAN) + "}";
        break;
      case CMARK_NODE_EMPH:
        // Emphasis within emphasis stays in the one accent style.
        if (accents++ == 0) out += '*';
        Inlines(n, lines);
        if (--accents == 0) out += '*';
        break;
      case CMARK_NODE_STRONG:
        out += "{heading ";
        Inlines(n, lines);
        out += '}';
        break;
      case CMARK_NODE_LINK: {
        const char* url = cmark_node_get_url(n);
        out += '[';
        Inlines(n, lines);
        out += "](" + Target(url ? url : "", line) + ")";
        break;
      }
      case CMARK_NODE_IMAGE: {
        const char* url = cmark_node_get_url(n);
        lines.figures.push_back({url ? url : "", line});
        break;
      }
      case CMARK_NODE_HTML_INLINE:
        Error(line, "HTML is not shown on a page: " + Excerpt(text));
        break;
      default:
        Inlines(n, lines);
    }
  }
}

std::string CMarkdown::PlainText(cmark_node* parent, int line) {
  std::string out;
  for (cmark_node* n = cmark_node_first_child(parent); n != nullptr; n = cmark_node_next(n)) {
    const cmark_node_type type = cmark_node_get_type(n);
    const char* literal = cmark_node_get_literal(n);
    if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE) {
      out += literal ? literal : "";
    } else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) {
      out += ' ';
    } else if (type == CMARK_NODE_HTML_INLINE) {
      Error(line, "HTML is not shown on a page: " + Excerpt(literal ? literal : ""));
    } else {
      out += PlainText(n, line);
    }
  }
  return out;
}

void CMarkdown::EndLine(Lines& lines) {
  std::string& piece = lines.piece;
  const size_t lead = piece.find_first_not_of(' ');
  if (lead == std::string::npos) {
    piece.clear();
    return;
  }
  piece.erase(0, lead);
  // A line that would read as a directive, a comment or a list item starts
  // with an escape instead.
  const unsigned char c0 = static_cast<unsigned char>(piece[0]);
  const bool letter = (c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z');
  if (!letter && c0 != '\\' && c0 != '*' && c0 != '`' && c0 != '[' && c0 != '{') piece.insert(0, 1, '\\');
  if (lines.joined && lines.any) {
    result.markup.back() = ' ';
    result.markup += piece;
    result.markup += '\n';
  } else {
    Line(lines.any ? piece : lines.lead + piece, lines.line);
  }
  lines.any = true;
  piece.clear();
}

void CMarkdown::Paragraph(cmark_node* node, const std::string& marker, const std::string& directive) {
  const int first = cmark_node_get_start_line(node);
  Lines lines;
  lines.lead = !directive.empty() ? directive + " " : marker.empty() ? "" : marker + " ";
  lines.joined = !directive.empty();
  lines.line = first;
  Inlines(node, lines);
  EndLine(lines);
  if (!lines.any && !marker.empty()) Line(marker, first);
  for (const Figure& figure : lines.figures) {
    // A picture's name is the one word of an @figure line.
    if (figure.name.find(' ') != std::string::npos || !PlainNameProblem(figure.name).empty()) {
      Error(figure.line, "a picture is named by its resource name, such as fractal.btm, without spaces, "
                         "separators or control characters; not " + QuotedExcerpt(figure.name));
      continue;
    }
    Line("@figure " + figure.name, figure.line);
  }
}

void CMarkdown::Margin(int source) {
  if (marginLeft == 0 && marginRight == 0) Line("@margin", source);
  else Line("@margin " + std::to_string(marginLeft) + " " + std::to_string(marginRight), source);
}

bool CMarkdown::Indent(int left, int right, int line, const char* what) {
  if (unindented > 0 ||
      marginLeft + left + marginRight + right > PAGE_WIDTH - 2 * PAGE_TEXT_LEFT - MIN_TEXT_WIDTH) {
    if (unindented++ == 0) {
      Error(line, std::string(what) + " nests too deep for the page: its margins would leave less than " +
                      std::to_string(MIN_TEXT_WIDTH) + " pixels for text");
    }
    return false;
  }
  marginLeft += left;
  marginRight += right;
  Margin(line);
  return true;
}

void CMarkdown::Outdent(int left, int right, int line) {
  marginLeft -= left;
  marginRight -= right;
  Margin(line);
}

void CMarkdown::List(cmark_node* node) {
  const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
  const bool tight = cmark_node_get_list_tight(node) != 0;
  // cmark reads at most nine digits; the items counted on may pass INT_MAX.
  long long number = ordered ? cmark_node_get_list_start(node) : 0;
  for (cmark_node* item = cmark_node_first_child(node); item != nullptr; item = cmark_node_next(item)) {
    const int line = cmark_node_get_start_line(item);
    if (!tight) Gap(line);
    const std::string marker = ordered ? std::to_string(number++) + "." : "-";
    bool first = true;
    for (cmark_node* child = cmark_node_first_child(item); child != nullptr; child = cmark_node_next(child)) {
      if (first && cmark_node_get_type(child) == CMARK_NODE_PARAGRAPH) {
        Paragraph(child, marker, "");
      } else {
        if (first) Line(marker, line);
        // What follows the item's first paragraph lines up under its text.
        const int at = cmark_node_get_start_line(child);
        if (Indent(16, 0, at, "a list")) {
          Block(child);
          Outdent(16, 0, at);
        } else {
          Block(child);
          --unindented;
        }
      }
      first = false;
    }
    if (first) Line(marker, line);
  }
}

void CMarkdown::Block(cmark_node* node) {
  const int line = cmark_node_get_start_line(node);
  switch (cmark_node_get_type(node)) {
    case CMARK_NODE_DOCUMENT:
      for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) Block(n);
      break;
    case CMARK_NODE_PARAGRAPH:
      Gap(line);
      Paragraph(node, "", "");
      break;
    case CMARK_NODE_HEADING:
      if (!titled) {
        // The first heading is the title strip's text.
        titled = true;
        Line("@title " + Text(PlainText(node, line), line, TextUse::TITLE), line);
        break;
      }
      Gap(line);
      Paragraph(node, "", cmark_node_get_heading_level(node) <= 2 ? "@heading" : "@subhead");
      break;
    case CMARK_NODE_BLOCK_QUOTE: {
      Gap(line);
      const bool indented = Indent(24, 24, line, "a quote");
      for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) Block(n);
      if (indented) Outdent(24, 24, line);
      else --unindented;
      break;
    }
    case CMARK_NODE_LIST:
      Gap(line);
      List(node);
      break;
    case CMARK_NODE_CODE_BLOCK: {
      Gap(line);
      Line("@code", line);
      const char* literal = cmark_node_get_literal(node);
      std::string_view text = literal ? literal : "";
      int n = line + 1;
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string code = Text(text.substr(start, end - start), n, TextUse::CODE);
        const size_t lead = code.find_first_not_of(" \t");
        if (lead != std::string::npos && code.compare(lead, 4, "@end") == 0 &&
            code.find_last_not_of(" \t") == lead + 3) {
          Error(n, "a code line cannot be @end alone");
          code.clear();
        }
        Line(code, n);
        start = end + 1;
        ++n;
      }
      Line("@end", n);
      break;
    }
    case CMARK_NODE_THEMATIC_BREAK:
      // A rule starts a new page.
      Line("@page", line);
      break;
    case CMARK_NODE_HTML_BLOCK:
      Error(line, "HTML is not shown on a page");
      break;
    default:
      break;
  }
}

MarkdownResult CMarkdown::Run(std::string_view source) {
  std::unique_ptr<cmark_node, CNodeFree> document(
      cmark_parse_document(source.data(), source.size(), CMARK_OPT_DEFAULT));
  if (!document) {
    Error(0, "the Markdown could not be read");
    return result;
  }
  if (!NestingFits(document.get())) return result;
  // Room for the markup, which is about as long as the source: pages not
  // written to are not taken, and it is never copied to grow.
  result.markup.reserve(source.size() + source.size() / 2 + 4096);
  Block(document.get());
  return result;
}

}  // namespace

MarkdownResult MarkdownToMarkup(std::string_view source, const MarkdownOptions& options) {
  CMarkdown markdown(options);
  return markdown.Run(source);
}

bool IsMarkdownSource(const fs::path& source) {
  const std::string name = source.filename().string();
  return HasExtension(name, ".md") || HasExtension(name, ".markdown");
}

std::string PageNameOf(const std::string& markdownName) {
  return fs::path(markdownName).filename().replace_extension(".tda").string();
}

namespace {

// Each error once, in the order of the lines; the same message on more than
// SAME_ERROR_LINES lines is given for the first of them, then once more with
// how many lines are left, so that one fault repeated does not bury the rest.
std::vector<Diagnostic> Collapsed(std::vector<Diagnostic> errors) {
  std::stable_sort(errors.begin(), errors.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  struct Count {
    int lines = 0;
    int last = 0;
    int given = 0;
  };
  std::set<std::pair<int, std::string_view>> seen;
  std::map<std::string_view, Count> counts;
  std::vector<bool> repeated(errors.size());
  for (size_t i = 0; i < errors.size(); ++i) {
    repeated[i] = !seen.insert({errors[i].line, errors[i].message}).second;
    if (repeated[i]) continue;
    Count& count = counts[errors[i].message];
    ++count.lines;
    count.last = errors[i].line;
  }
  std::vector<Diagnostic> out;
  for (size_t i = 0; i < errors.size(); ++i) {
    if (repeated[i]) continue;
    Count& count = counts[errors[i].message];
    const int given = ++count.given;
    if (count.lines <= SAME_ERROR_LINES + 1 || given <= SAME_ERROR_LINES) {
      out.push_back(errors[i]);
    } else if (given == SAME_ERROR_LINES + 1) {
      const int more = count.lines - SAME_ERROR_LINES;
      out.push_back({errors[i].line, errors[i].message + " (the same on " + std::to_string(more - 1) +
                                         " more lines, up to line " + std::to_string(count.last) + ")"});
    }
  }
  return out;
}

}  // namespace

PageSourceResult CompilePageSource(std::string_view source, bool markdown, PageOptions options,
                                   const std::function<std::string(const std::string&)>& pageName) {
  PageSourceResult out;
  if (std::optional<Diagnostic> tooLarge = SourceSizeProblem(source)) {
    out.page.errors.push_back(std::move(*tooLarge));
    return out;
  }
  if (!markdown) {
    out.page = CompilePage(source, options);
    out.page.errors = Collapsed(std::move(out.page.errors));
    return out;
  }
  // Bytes that are not UTF-8 are refused here with their line, as markup
  // does; a U+FFFD written as such is a character like any other.
  int line = 1;
  for (size_t i = 0; i < source.size();) {
    if (source[i] == '\n') ++line;
    if (source[i] == '\0') {
      out.page.errors.push_back({line, "a NUL byte: this is not a text file"});
      return out;
    }
    if (!DecodeUtf8Char(source, i).valid) {
      out.page.errors.push_back({line, "the line is not valid UTF-8"});
      return out;
    }
  }
  MarkdownOptions mo;
  mo.codePage = options.codePage;
  mo.pageName = pageName;
  MarkdownResult md = MarkdownToMarkup(source, mo);
  out.warnings = std::move(md.notes);
  if (md.markup.empty() && !md.errors.empty()) {
    // Refused whole (nested too deep): nothing to set.
    out.page.errors = std::move(md.errors);
    return out;
  }
  options.flow = true;
  out.page = CompilePage(md.markup, options);
  // The markup is not needed any more; its line map is.
  std::string().swap(md.markup);
  auto back = [&md](int& line) {
    if (line >= 1 && size_t(line) <= md.sourceLines.size()) line = md.sourceLines[size_t(line) - 1];
  };
  for (Diagnostic& d : out.page.errors) back(d.line);
  for (PageSourceLines& page : out.page.sourceLines) {
    back(page.line);
    for (int& l : page.links) back(l);
    for (int& l : page.pictures) back(l);
  }
  out.page.errors.insert(out.page.errors.end(), md.errors.begin(), md.errors.end());
  out.page.errors = Collapsed(std::move(out.page.errors));
  return out;
}
