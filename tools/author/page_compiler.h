// The page compiler: a page source in our markup (docs/pages.md) into a page
// file (.tda). Paragraphs are wrapped with the fonts' advances, links get
// rectangles around the cells of the words they wrap, and whatever the reader
// could not show is refused with its source line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "author/codepage.h"
#include "author/fonts.h"
#include "author/page_layout.h"
#include "author/tda.h"

// The limits of what a page source may hold, beside those of the page itself
// (MAX_LINES, MAX_PAGES, PAGE_LINK_COUNT, MAX_LINE_CELLS); docs/pages.md
// lists them all. Each is refused with one error at the line that passes it,
// and what the compiler holds while it reads stays a small multiple of the
// source.
//
// A source of more bytes is refused before it is read whole. 999 pages of 24
// lines hold about 2.3 MB of text in the sample magazine's fonts; the limit
// leaves room for markup and narrower fonts, and keeps the memory that
// reading Markdown takes (libcmark's tree, about four times the source) near
// the goal of four times the source plus 50 MB.
inline constexpr size_t PAGE_SOURCE_MAX_BYTES = size_t(4) << 20;
// Style spans {style ...} open inside each other at once.
inline constexpr int MAX_STYLE_DEPTH = 16;
// Pictures on one page (@picture and @figure).
inline constexpr int MAX_PAGE_PICTURES = 40;
// Stops that @tabs sets.
inline constexpr int MAX_TAB_STOPS = 64;
// Styles a file names with @style, besides the magazine's own.
inline constexpr int MAX_STYLES = 64;
// Links in a file: as many as its pages can hold.
inline constexpr int MAX_FILE_LINKS = MAX_PAGES * PAGE_LINK_COUNT;
// Errors reported before the compiler stops reading.
inline constexpr int MAX_ERRORS = 50;

// The named styles and their fonts: body 1, heading 2, link 3, code 4, accent 5.
std::map<std::string, int> DefaultStyles();

struct PageOptions {
  CodePage codePage = CodePage::CP437;
  const CFontSet* fonts = nullptr;
  // The resource name of the file being made, for links within it ("#3").
  std::string selfName;
  std::map<std::string, int> styles = DefaultStyles();
  // The width and height of a picture by resource name, when known; pictures
  // of unknown size are not checked against the page's edges here.
  std::function<bool(const std::string& name, int& width, int& height)> pictureSize;
  // Text that fills a page carries on on a new one, instead of being refused
  // (Markdown sources, which say nothing of pages).
  bool flow = false;
};

// Where a page's parts were written in its source, for checks that find
// problems in the made file: the page's first line, each link's and each
// picture's line, in the order the page file holds them.
struct PageSourceLines {
  int line = 0;
  std::vector<int> links;
  std::vector<int> pictures;
};

struct PageResult {
  TdaFile file;
  std::vector<PageSourceLines> sourceLines;  // one per page
  std::vector<Diagnostic> errors;
  std::vector<std::string> pictures;  // picture names, once each
  bool Ok() const { return errors.empty(); }
};

PageResult CompilePage(std::string_view source, const PageOptions& options);

// The refusal of a source larger than PAGE_SOURCE_MAX_BYTES, at the line
// where it passes the limit; nothing when it is within it.
std::optional<Diagnostic> SourceSizeProblem(std::string_view source);

// A page source's bytes: the whole file, or only as many as show that it is
// larger than PAGE_SOURCE_MAX_BYTES. CFileError when it cannot be read.
std::vector<uint8_t> ReadPageSource(const std::filesystem::path& file);

// "file:line: message", or "file: message" for the whole file.
std::string FormatDiagnostic(const std::string& file, const Diagnostic& diagnostic);
