#include "fuzz_page_source.h"

#include <string>
#include <string_view>
#include <vector>

#include "author/markdown.h"
#include "author/page_compiler.h"
#include "author/tda.h"
#include "format/font_format.h"
#include "page/page.h"

namespace {

// Advances of 3 to 9 pixels, about those of the sample magazine's fonts, so
// that wrapping meets every width; spaces 4.
const CFontSet& Fonts() {
  static const CFontSet fonts = [] {
    CFontSet set;
    for (int f = 1; f <= FONT_COUNT; ++f) {
      std::vector<uint8_t> widths(224);
      for (size_t i = 0; i < widths.size(); ++i) widths[i] = uint8_t(3 + (i * 5 + size_t(f)) % 7);
      widths[0] = 4;
      set.SetWidths(f, std::move(widths));
    }
    return set;
  }();
  return fonts;
}

}  // namespace

void CompilePageSourceAndCheck(const uint8_t* data, size_t size, bool markdown) {
  PageOptions options;
  options.codePage = CodePage::LATIN1;
  options.fonts = &Fonts();
  options.selfName = "fuzz.tda";
  options.pictureSize = [](const std::string& name, int& w, int& h) {
    if (name != "pic.btm") return false;
    w = 120;
    h = 40;
    return true;
  };
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const PageSourceResult compiled = CompilePageSource(source, markdown, options);
  const PageResult& result = compiled.page;
  if (!result.Ok()) return;

  // What compiled reads back whole: every page, its links and pictures.
  const std::vector<uint8_t> bytes = WriteTda(result.file);
  TdaFile read;
  std::vector<std::string> problems;
  if (!ReadTda(bytes, read, problems) || !problems.empty()) __builtin_trap();
  if (read.pages.size() != result.file.pages.size() || read.pages.size() > size_t(MAX_PAGES)) __builtin_trap();
  for (const TdaPage& page : read.pages) {
    if (page.links.size() > size_t(PAGE_LINK_COUNT)) __builtin_trap();
    // Text the page view draws inside the page: 24 lines, column 639.
    for (const PlacedGlyph& g : PlaceText(page.text, Fonts())) {
      if (g.line < 0 || g.line >= MAX_LINES || g.x < 0 || g.x + GLYPH_WIDTH > PAGE_WIDTH || g.advance < 0) {
        __builtin_trap();
      }
    }
  }
}
