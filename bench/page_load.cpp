// LoadPage of a full page: 24 lines of 60 glyphs, 3 pictures, 40 links,
// turning between two such pages of a file held in memory. Each load clears
// the images, draws the strips and the text, reads and draws the pictures
// from the data/ folder and fills the link table.
#include <benchmark/benchmark.h>

#include "page/page.h"
#include "resource/resource.h"
#include "support/headless.h"
#include "support/page_writer.h"

namespace {

FixturePage FullPage(int32_t number) {
  FixturePage page(number);
  for (int line = 0; line < 24; ++line) {
    page.text.push_back(uint8_t(0x02 + line % 2));
    for (int i = 0; i < 60; ++i) page.text.push_back(uint8_t('A' + (line + i) % 58));
    page.text.push_back(0x0D);
  }
  page.pictures = {{"a.btm", 20, 60, 1}, {"b.btm", 300, 120, 0}, {"c.btm", 400, 240, 1}};
  for (int i = 0; i < 40; ++i) page.links.push_back({i * 15, 10, i * 15 + 12, 20, 1, "full.tda"});
  return page;
}

void BM_LoadFullPage(benchmark::State& state) {
  HeadlessMachine m;
  TempDir dir;
  m->Files().SetCurrentDirectory(dir.Path());
  for (int f = 1; f <= 5; ++f) {
    dir.Write("data/font" + std::to_string(f) + ".tdf", BuildGlyphFile(f));
    dir.Write("data/font" + std::to_string(f) + ".tds", BuildWidthFile(10));
  }
  dir.Write("data/a.btm", BuildPicture(160, 120, 0x0F00));
  dir.Write("data/b.btm", BuildPicture(200, 100, 0x00F0));
  dir.Write("data/c.btm", BuildPicture(120, 80, 0x000F));
  dir.Write("data/full.tda", BuildPageFile("A full page", {FullPage(1), FullPage(2)}));

  CResource store;
  store.Open(nullptr);
  CPage view;
  view.LoadFonts(&store);
  view.LoadPage("full.tda", 1, 0);
  int32_t page = 1;
  for (auto _ : state) {
    page = 3 - page;
    view.LoadPage("full.tda", page, 0);
    benchmark::DoNotOptimize(view.pageImage->pixels[0]);
  }
}
BENCHMARK(BM_LoadFullPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
