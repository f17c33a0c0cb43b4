#include "author/markdown.h"

#include <cmark.h>

#include <algorithm>
#include <memory>
#include <set>

#include "files/plain_name.h"
#include "format/utf8.h"

namespace fs = std::filesystem;

namespace {

struct CNodeFree {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};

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

  // Text as the code page can hold it: characters it lacks written another way.
  std::string Fit(std::string_view text, int line);
  // Text with the markup's own characters escaped.
  std::string Escaped(std::string_view text, int line);
  std::string Target(std::string_view url, int line);
  // The inline children of a block as markup; a soft break is a new line.
  void Inlines(cmark_node* parent, std::string& out, int& line, std::vector<std::string>& figures);
  // Plain text of the inline children (the title strip takes no markup).
  std::string PlainText(cmark_node* parent);
  // A paragraph (or the text of a heading) as markup lines, the first with `marker`.
  void Paragraph(cmark_node* node, const std::string& marker, const std::string& directive);
  void Block(cmark_node* node);
  void List(cmark_node* node);
  void Margin(int source);

  const MarkdownOptions& options;
  MarkdownResult result;
  std::set<char32_t> noted;
  bool titled = false;
  int marginLeft = 0;
  int marginRight = 0;
};

std::string CMarkdown::Fit(std::string_view text, int line) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const char32_t cp = DecodeUtf8(text, i);
    const char* other = EncodeChar(options.codePage, cp) < 0 ? Transliteration(cp) : nullptr;
    if (other == nullptr) {
      AppendUtf8(out, cp);
      continue;
    }
    out += other;
    if (noted.insert(cp).second) {
      std::string shown;
      AppendUtf8(shown, cp);
      result.notes.push_back("line " + std::to_string(line) + ": " + shown + " written as " + other +
                             " (the code page " + std::string(CodePageName(options.codePage)) + " lacks it)");
    }
  }
  return out;
}

std::string CMarkdown::Escaped(std::string_view text, int line) {
  std::string out;
  for (char c : Fit(text, line)) {
    if (c == '\\' || c == '*' || c == '`' || c == '[' || c == ']' || c == '{' || c == '}') out += '\\';
    out += c == '\t' ? ' ' : c;
  }
  return out;
}

std::string CMarkdown::Target(std::string_view url, int line) {
  if (url.find("://") != std::string_view::npos || url.rfind("mailto:", 0) == 0) {
    Error(line, "the link to " + std::string(url) +
                    " leaves the magazine; links reach its pages, its tunes and 'silence'");
    return "silence";
  }
  if (url.find(')') != std::string_view::npos) {
    Error(line, "a link target cannot hold ')'");
    return "silence";
  }
  const size_t hash = url.find('#');
  std::string file(url.substr(0, hash));
  const std::string where = hash == std::string_view::npos ? "" : std::string(url.substr(hash));
  if (HasExtension(file, ".md") || HasExtension(file, ".markdown")) {
    file = options.pageName ? options.pageName(file) : PageNameOf(file);
  }
  return file + where;
}

void CMarkdown::Inlines(cmark_node* parent, std::string& out, int& line, std::vector<std::string>& figures) {
  for (cmark_node* n = cmark_node_first_child(parent); n != nullptr; n = cmark_node_next(n)) {
    const char* literal = cmark_node_get_literal(n);
    const std::string_view text = literal ? literal : "";
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT:
        out += Escaped(text, line);
        break;
      case CMARK_NODE_SOFTBREAK:
        out += '\n';
        ++line;
        break;
      case CMARK_NODE_LINEBREAK:
        out += "\\\n";
        ++line;
        break;
      case CMARK_NODE_CODE: {
        out += '`';
        for (char c : Fit(text, line)) {
          if (c == '`') out += '\\';
          out += c == '\t' ? ' ' : c;
        }
        out += '`';
        break;
      }
      case CMARK_NODE_EMPH:
        out += '*';
        Inlines(n, out, line, figures);
        out += '*';
        break;
      case CMARK_NODE_STRONG:
        out += "{heading ";
        Inlines(n, out, line, figures);
        out += '}';
        break;
      case CMARK_NODE_LINK: {
        const char* url = cmark_node_get_url(n);
        out += '[';
        Inlines(n, out, line, figures);
        out += "](" + Target(url ? url : "", line) + ")";
        break;
      }
      case CMARK_NODE_IMAGE: {
        const char* url = cmark_node_get_url(n);
        figures.push_back(url ? url : "");
        break;
      }
      case CMARK_NODE_HTML_INLINE:
        Error(line, "HTML is not shown on a page: " + std::string(text));
        break;
      default:
        Inlines(n, out, line, figures);
    }
  }
}

std::string CMarkdown::PlainText(cmark_node* parent) {
  std::string out;
  for (cmark_node* n = cmark_node_first_child(parent); n != nullptr; n = cmark_node_next(n)) {
    const cmark_node_type type = cmark_node_get_type(n);
    const char* literal = cmark_node_get_literal(n);
    if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE) out += literal ? literal : "";
    else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) out += ' ';
    else out += PlainText(n);
  }
  return out;
}

void CMarkdown::Paragraph(cmark_node* node, const std::string& marker, const std::string& directive) {
  const int first = cmark_node_get_start_line(node);
  int line = first;
  std::string text;
  std::vector<std::string> figures;
  Inlines(node, text, line, figures);
  // Each source line becomes a markup line; one that would read as a
  // directive, a comment or a list item starts with an escape instead.
  size_t start = 0;
  int n = 0;
  bool any = false;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    start = end + 1;
    size_t lead = piece.find_first_not_of(' ');
    piece = lead == std::string::npos ? "" : piece.substr(lead);
    if (piece.empty()) {
      ++n;
      continue;
    }
    const unsigned char c0 = static_cast<unsigned char>(piece[0]);
    const bool letter = (c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z');
    if (!letter && piece[0] != '\\' && piece[0] != '*' && piece[0] != '`' && piece[0] != '[' &&
        piece[0] != '{') {
      piece = "\\" + piece;
    }
    if (!any) piece = (directive.empty() ? (marker.empty() ? "" : marker + " ") : directive + " ") + piece;
    if (!directive.empty() && any) {
      // A heading is one line of markup.
      result.markup.pop_back();
      result.markup += " " + piece + "\n";
    } else {
      Line(piece, first + n);
    }
    any = true;
    ++n;
  }
  if (!any && !marker.empty()) Line(marker, first);
  for (const std::string& figure : figures) {
    if (figure.find('/') != std::string::npos || figure.find(' ') != std::string::npos) {
      Error(first, "a picture is named by its resource name, such as fractal.btm, not " + figure);
      continue;
    }
    Line("@figure " + figure, first);
  }
}

void CMarkdown::Margin(int source) {
  if (marginLeft == 0 && marginRight == 0) Line("@margin", source);
  else Line("@margin " + std::to_string(marginLeft) + " " + std::to_string(marginRight), source);
}

void CMarkdown::List(cmark_node* node) {
  const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
  const bool tight = cmark_node_get_list_tight(node) != 0;
  int number = ordered ? cmark_node_get_list_start(node) : 0;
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
        marginLeft += 16;
        Margin(cmark_node_get_start_line(child));
        Block(child);
        marginLeft -= 16;
        Margin(cmark_node_get_start_line(child));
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
        std::string title = Fit(PlainText(node), line);
        for (char& c : title) {
          if (c == '\t') c = ' ';
        }
        Line("@title " + title, line);
        break;
      }
      Gap(line);
      Paragraph(node, "", cmark_node_get_heading_level(node) <= 2 ? "@heading" : "@subhead");
      break;
    case CMARK_NODE_BLOCK_QUOTE:
      Gap(line);
      marginLeft += 24;
      marginRight += 24;
      Margin(line);
      for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) Block(n);
      marginLeft -= 24;
      marginRight -= 24;
      Margin(line);
      break;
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
        std::string code = Fit(text.substr(start, end - start), n);
        if (code.find_first_not_of(" \t") != std::string::npos &&
            code.substr(code.find_first_not_of(" \t")).rfind("@end", 0) == 0 &&
            code.find_last_not_of(" \t\r") == code.find_first_not_of(" \t") + 3) {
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

PageSourceResult CompilePageSource(std::string_view source, bool markdown, PageOptions options,
                                   const std::function<std::string(const std::string&)>& pageName) {
  PageSourceResult out;
  if (std::optional<Diagnostic> tooLarge = SourceSizeProblem(source)) {
    out.page.errors.push_back(std::move(*tooLarge));
    return out;
  }
  if (!markdown) {
    out.page = CompilePage(source, options);
    return out;
  }
  // Bytes that are not UTF-8 are refused here with their line, as markup does.
  int line = 1;
  for (size_t i = 0; i < source.size();) {
    if (source[i] == '\n') ++line;
    if (source[i] == '\0') {
      out.page.errors.push_back({line, "a NUL byte: this is not a text file"});
      return out;
    }
    if (DecodeUtf8(source, i) == 0xFFFD) {
      out.page.errors.push_back({line, "the line is not valid UTF-8"});
      return out;
    }
  }
  MarkdownOptions mo;
  mo.codePage = options.codePage;
  mo.pageName = pageName;
  MarkdownResult md = MarkdownToMarkup(source, mo);
  options.flow = true;
  out.page = CompilePage(md.markup, options);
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
  std::stable_sort(out.page.errors.begin(), out.page.errors.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  out.warnings = std::move(md.notes);
  return out;
}
