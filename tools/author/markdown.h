// Markdown page sources: CommonMark (read by libcmark) turned into the page
// markup (docs/pages.md), so that one compiler wraps, splits and checks both.
// Every markup line made remembers the Markdown line it came from, so that
// errors name the line the author wrote.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "author/page_compiler.h"

// How deep Markdown may nest (docs/pages.md): quotes and lists within one
// another, and emphasis, links and pictures within one another. A source that
// nests deeper is refused, with the line where it goes past, before any of it
// is set.
inline constexpr int MARKDOWN_BLOCK_DEPTH = 16;
inline constexpr int MARKDOWN_SPAN_DEPTH = 16;

// The same error on more lines than this is given for the first ones, then
// once with the number of lines left.
inline constexpr int SAME_ERROR_LINES = 3;

struct MarkdownOptions {
  CodePage codePage = CodePage::CP437;
  // The page file made from the Markdown file a link names ("story.md" is
  // "story.tda" unless the build knows better).
  std::function<std::string(const std::string& target)> pageName;
};

struct MarkdownResult {
  std::string markup;               // a page source in the page markup
  std::vector<int> sourceLines;     // for markup line n (from 1), at [n - 1]: its Markdown line
  std::vector<std::string> notes;   // characters written otherwise, once each ("“ as \"")
  std::vector<Diagnostic> errors;   // with their Markdown lines
};

MarkdownResult MarkdownToMarkup(std::string_view source, const MarkdownOptions& options);

// Whether a page source is Markdown: its name ends in .md or .markdown.
bool IsMarkdownSource(const std::filesystem::path& source);

// The page file name that a Markdown file's name gives: "story.md" -> "story.tda".
std::string PageNameOf(const std::string& markdownName);

struct PageSourceResult {
  PageResult page;
  std::vector<std::string> warnings;
};

// A page source of either kind compiled: Markdown is turned into markup and
// set page after page as long as it runs; errors carry the source's lines,
// each once, and the same error on many lines is collapsed (SAME_ERROR_LINES).
PageSourceResult CompilePageSource(std::string_view source, bool markdown, PageOptions options,
                                   const std::function<std::string(const std::string&)>& pageName = {});
