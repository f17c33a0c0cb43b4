// The page compiler: a page source in our markup (docs/pages.md) into a page
// file (.tda). Paragraphs are wrapped with the fonts' advances, links get
// rectangles around the cells of the words they wrap, and whatever the reader
// could not show is refused with its source line.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "author/codepage.h"
#include "author/fonts.h"
#include "author/page_layout.h"
#include "author/tda.h"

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

// "file:line: message", or "file: message" for the whole file.
std::string FormatDiagnostic(const std::string& file, const Diagnostic& diagnostic);
