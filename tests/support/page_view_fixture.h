// The page view on a headless machine, over the data/ folder of a temporary
// directory that the resource store reads in directory-only mode. Tests that
// use it link the page view and the resource store.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/page.h"
#include "resource/resource.h"
#include "support/headless.h"
#include "support/page_writer.h"

class PageViewFixture : public ::testing::Test {
 protected:
  HeadlessMachine m;
  TempDir dir;
  CResource store;
  CPage view;

  void SetUp() override { m->Files().SetCurrentDirectory(dir.Path()); }

  // Writes `bytes` as data/`name`.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const { dir.Write("data/" + name, bytes); }

  // Fonts 1 to 5 as data/fontN.tdf from glyphs(N) and data/fontN.tds from widths(N).
  template <class Glyphs, class Widths>
  void WriteFonts(Glyphs glyphs, Widths widths) const {
    for (int f = 1; f <= FONT_COUNT; ++f) {
      Write("font" + std::to_string(f) + ".tdf", glyphs(f));
      Write("font" + std::to_string(f) + ".tds", widths(f));
    }
  }
  // Fonts whose pixels are GlyphPixel(N, ...), every advance 10.
  void WriteFonts() const {
    WriteFonts([](int f) { return BuildGlyphFile(f); }, [](int) { return BuildWidthFile(10); });
  }
};
