// LoadPage of a page with 12 of the sample magazine's pictures, turning
// between two pages of one file that show the same pictures, against the
// least a page turn must do when pictures are not kept: unpacking the same
// pictures' packed blocks from memory with a bare lzo1x_decompress_safe and
// copying them into a page image. Ours counts everything LoadPage does: the
// text, the strips, reading the pack through the resource store and the link
// table; the sample's pack is the store's, the page file lies in data/.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/safe_read.h"
#include "ratio.h"
#include "sample_magazine.h"
#include "support/page_writer.h"

namespace {

namespace fs = std::filesystem;

// The sample's ten page pictures and two of them again: 12 on the page.
const char* const kPictures[12] = {"masthead.btm", "thumb.btm",   "panelmap.btm", "geomart.btm",
                                   "tracker.btm",  "waveform.btm", "fractal.btm", "landscp.btm",
                                   "pagesrc.btm",  "editors.btm", "thumb.btm",    "geomart.btm"};

FixturePage TwelvePicturePage(int32_t number) {
  FixturePage page(number);
  for (int line = 0; line < 24; ++line) {
    page.text.push_back(uint8_t(0x02 + line % 2));
    for (int i = 0; i < 60; ++i) page.text.push_back(uint8_t('a' + (line + i) % 26));
    page.text.push_back(0x0D);
  }
  for (int i = 0; i < 12; ++i) page.pictures.push_back({kPictures[i], (i % 4) * 160, 35 + (i / 4) * 106, i % 2});
  for (int i = 0; i < 40; ++i) page.links.push_back({i * 15, 10, i * 15 + 12, 20, 1, "bench.tda"});
  return page;
}

// The sample's pack beside a data/ folder holding the two-page file.
struct Folder {
  TempDir dir;
  Folder() {
    fs::copy_file(fs::path(VETRA_BENCH_MAGAZINE) / pack::FILE_NAME, dir.Path() / pack::FILE_NAME);
    dir.Write("data/bench.tda", BuildPageFile("Twelve pictures", {TwelvePicturePage(1), TwelvePicturePage(2)}));
  }
};

void LoadPageTwelvePictures(benchmark::State& state) {
  Folder folder;
  HeadlessMachine m;
  m->Files().SetCurrentDirectory(folder.dir.Path());
  CResource store;
  if (store.Open(pack::FILE_NAME) != 1) return state.SkipWithError("the pack did not open");
  CPage view;
  view.LoadFonts(&store);
  view.LoadPage("bench.tda", 1, 0);
  int32_t page = 1;
  for (auto _ : state) {
    page = 3 - page;
    view.LoadPage("bench.tda", page, 0);
    benchmark::DoNotOptimize(view.pageImage->pixels[0]);
  }
}

// The pictures' packed blocks, as the pack stores them.
struct PackedPictures {
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<int32_t> sizes;
  bool ok = true;
  PackedPictures() {
    const std::vector<uint8_t> file = ReadFileBytes(fs::path(VETRA_BENCH_MAGAZINE) / pack::FILE_NAME);
    int32_t count = 0;
    pack::LoadCount(file, count);
    for (const char* name : kPictures) {
      int64_t offset = pack::DataStart(count);
      bool found = false;
      for (int32_t i = 0; i < count && !found; ++i) {
        PackEntry e{};
        pack::LoadEntry(std::span(file).subspan(size_t(pack::DataStart(i))), e);
        if (pack::NameEquals(e.name, name)) {
          blocks.emplace_back(file.begin() + offset, file.begin() + offset + pack::StoredLength(e));
          sizes.push_back(pack::IsCompressed(e) ? e.size : -e.size);
          found = true;
        }
        offset += pack::StoredLength(e);
      }
      ok = ok && found;
    }
  }
};

void PeerUnpackAndCopyTwelve(benchmark::State& state) {
  PackedPictures packed;
  if (!packed.ok || lzo_init() != LZO_E_OK) return state.SkipWithError("the pictures were not found");
  COwnedImage page(PAGE_WIDTH, PAGE_HEIGHT);
  std::vector<std::vector<uint8_t>> unpacked(12);
  for (size_t i = 0; i < 12; ++i) unpacked[i].resize(size_t(std::abs(packed.sizes[i])));
  for (auto _ : state) {
    for (size_t i = 0; i < 12; ++i) {
      std::vector<uint8_t>& out = unpacked[i];
      if (packed.sizes[i] > 0) {
        lzo_uint length = out.size();
        lzo1x_decompress_safe(packed.blocks[i].data(), packed.blocks[i].size(), out.data(), &length, nullptr);
      } else {
        std::memcpy(out.data(), packed.blocks[i].data(), out.size());
      }
      Image16 p = ImageFromBytes(out.data(), int64_t(out.size()));
      int x0 = int(i % 4) * 160, y0 = int(i / 4) * 106;
      for (int y = 0; y < p.height && y0 + y < PAGE_HEIGHT; ++y) {
        int w = std::min<int>(p.width, PAGE_WIDTH - x0);
        std::memcpy(&page.At(x0, y0 + y), p.pixels + size_t(y) * p.width, size_t(w) * 2);
      }
    }
    benchmark::DoNotOptimize(page.At(0, 0));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(LoadPageTwelvePictures)->Unit(benchmark::kMicrosecond);
BENCHMARK(PeerUnpackAndCopyTwelve)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv, {{"LoadPageTwelvePictures", "PeerUnpackAndCopyTwelve"}});
}
