// Writes the seed corpus of the fuzz targets: a few small inputs each, valid
// ones and typical damage, made with the test fixtures' builders.
//   make_seeds <folder>   writes <folder>/<target>/<seed>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/pack_format.h"
#include "fuzz_support.h"
#include "lib/pack_writer.h"
#include "support/page_writer.h"
#include "support/sample_bytes.h"
#include "support/xm_maker.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

fs::path root;

void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(root / target);
  std::ofstream f(root / target / name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Text(std::string_view s) { return {s.begin(), s.end()}; }

Bytes Cut(Bytes bytes, size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

void Le32(Bytes& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

void PackSeeds() {
  CPackWriter writer;
  writer.Add("page.tda", TextBytes(300, 1));
  writer.Add("font1.tds", Bytes(64, 6));
  writer.AddPlain("plain.txt", Text("stored as it is"));
  writer.Add("twelve_chars", NoiseBytes(40, 2));
  Bytes sound = writer.Build();
  Seed("pack", "sound", sound);
  Seed("pack", "cut-in-a-block", Cut(sound, sound.size() - 20));

  // Damage that the directory can hold: sizes that lie, a packed block that
  // is no LZO1X stream, a block past the file's end, names without NUL or
  // reaching out of the folder.
  Bytes packed = CompressLzo1x999(TextBytes(200, 3));
  std::vector<PackRecord> records = {
      {"big.txt", PACK_COMPRESSED, 5000, int32_t(packed.size()), packed},
      {"small.txt", PACK_COMPRESSED, 20, int32_t(packed.size()), packed},
      {"noise.bin", PACK_COMPRESSED, 64, 16, NoiseBytes(16, 4)},
      {"negative", 0, -5, 0, {}},
      {"../outside", 0, 4, 0, Text("away")},
      {"exactly12chr", 0, 3, 0, Text("abc")},
      {"past.end", 0, 9999, 0, Text("short")},
  };
  Seed("pack", "damaged-entries", EncodePack(records));

  Bytes hugeCount;
  Le32(hugeCount, 0x7FFFFFFF);
  hugeCount.resize(40, 0);
  Seed("pack", "huge-count", hugeCount);
}

// A page file that uses every part of the format: pages out of order, each
// text code, pictures keyed and opaque, links to pages of both files and to
// music.
Bytes FullPageFile(const std::string& title, const std::string& other) {
  std::vector<FixtureLink> links = {{10, 40, 100, 60, 2, "a.tda"},
                                    {10, 70, 100, 90, 1, other},
                                    {200, 40, 300, 60, 0, "tune.xm"},
                                    {200, 70, 300, 90, 3, "b.tda"}};
  std::vector<FixturePicture> pictures = {{"pic.btm", 20, 60, 1}, {"pic.btm", 620, 340, 0}, {"pic.btm", -10, 20, 1}};
  Bytes text = {'T', 'i', 't', 'l', 'e', 0x0D, 0x03, 'b', 'o', 'd', 'y', 0x04, 'x', 0x05, 0x06, 'y', 0x07, 'z',
                0x09, 1,   2,   3,   4,   0x02, 0x0D, 0x0D, 0x01, 0x1F, 0x80, 0xFE};
  return BuildPageFile(title, {{2, {'s', 'e', 'c', 'o', 'n', 'd'}, {}, {links[0]}},
                               {1, text, pictures, links},
                               {3, Bytes(80, 'w'), {{"pic.btm", 0, 35, 0}}, {}}});
}

Bytes PageInput(uint8_t first, uint8_t second, uint16_t steps, const std::vector<Bytes>& files) {
  Bytes out = {first, second, uint8_t(steps), uint8_t(steps >> 8)};
  Bytes rest = JoinSections(files);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

void PageSeeds() {
  Bytes a = FullPageFile("The first file", "b.tda");
  Bytes b = FullPageFile("The second", "a.tda");
  // Steps: follow, follow, back, next, previous, follow, back, back.
  const uint16_t walk = 0b1010'1101'0010'1111;
  Seed("page", "two-files", PageInput(1, 2, walk, {a, b}));
  Seed("page", "one-file", PageInput(2, 0, 0b0000'0000'0100'1000, {a}));
  Seed("page", "cut-file", PageInput(1, 1, walk, {Cut(a, a.size() / 2), Cut(b, 90)}));
  Seed("page", "own-picture-and-font",
       PageInput(1, 3, walk, {a, b, BuildPicture(3, 2, {0, 1, 2, 3, 4, 0}), BuildGlyphFile(7, 3),
                              BuildWidthFile(12, 3)}));
  Seed("page", "empty-pieces", PageInput(1, 1, walk, {Bytes{}, Bytes{}, Bytes{}, Bytes{}, Bytes{}}));
}

void FontSeeds() {
  auto input = [](uint8_t w, uint8_t h, int16_t x, int16_t y, const std::vector<Bytes>& files) {
    Bytes out = {w, h, uint8_t(x), uint8_t(uint16_t(x) >> 8), uint8_t(y), uint8_t(uint16_t(y) >> 8)};
    Bytes rest = JoinSections(files);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  };
  Bytes glyphs = BuildGlyphFile(1, 4);
  Bytes widths = BuildWidthFile(7, 4, {{1, 0}, {3, 255}});
  Seed("font", "four-glyphs", input(20, 14, 5, 3, {glyphs, widths, Text(" !\"#  !")}));
  Seed("font", "codes-past-the-font", input(9, 12, -4, 6, {glyphs, widths, Bytes{0x00, 0x1F, 0x24, 0xFF, 0x20}}));
  Seed("font", "cut-cell", input(200, 40, 195, 35, {Cut(glyphs, 3 * 260 + 7), Bytes(2, 9), Text("!\"#")}));
  Seed("font", "no-widths", input(1, 1, 0, 0, {glyphs, Bytes{}, Text("  ")}));
}

void PictureSeeds() {
  auto input = [](std::vector<std::array<int32_t, 3>> placements, const Bytes& picture) {
    Bytes out;
    for (auto [x, y, t] : placements) {
      Le32(out, x);
      Le32(out, y);
      out.push_back(uint8_t(t));
    }
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
  };
  std::vector<uint16_t> pixels(8 * 6);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 5 == 0 ? 0 : uint16_t(0x0841 * i);
  Bytes small = BuildPicture(8, 6, pixels);
  Seed("picture", "in-page", input({{10, 50, 1}, {100, 100, 0}, {630, 350, 1}}, small));
  Seed("picture", "across-edges", input({{-4, 32, 0}, {636, 352, 1}, {-8, 29, 1}}, small));
  Seed("picture", "far-away", input({{INT32_MIN, INT32_MAX, 1}, {70000, -70000, 0}, {0, INT32_MIN, 1}}, small));
  Seed("picture", "rows-missing", input({{0, 35, 1}, {5, 40, 0}, {300, 200, 1}}, Cut(BuildPicture(8, 60, 0x1234), 4 + 2 * 8 * 3 + 5)));
  Seed("picture", "wide-and-short", input({{-1000, 35, 0}, {0, 36, 1}, {20, 60, 0}}, Cut(BuildPicture(2000, 1, 0x4321), 4 + 2 * 700)));
  Seed("picture", "header-only", input({{0, 35, 0}, {1, 36, 1}, {2, 37, 0}}, Bytes{0, 0, 9, 0, 1}));
}

void XmSeeds() {
  XmMakerOptions small;
  small.channels = 2;
  small.patterns = 2;
  small.rows = 8;
  Bytes tune = MakeXm(small);
  Seed("xm", "small", tune);
  XmMakerOptions odd = small;
  odd.orders = {1, 0, 1};
  odd.restart = 2;
  odd.tempo = 1;
  odd.bpm = 255;
  odd.channels = 5;
  Seed("xm", "orders-and-restart", MakeXm(odd));
  Seed("xm", "cut-sample", Cut(tune, tune.size() - 30));
  Seed("xm", "cut-patterns", Cut(tune, 336 + 20));
  XmMakerOptions old = small;
  old.version = 0x0103;
  Seed("xm", "old-version", Cut(MakeXm(old), 400));
  Bytes noInstruments = Cut(tune, 400);
  noInstruments[72] = 0;
  noInstruments[73] = 0;
  Seed("xm", "no-instruments", noInstruments);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
    return 2;
  }
  root = argv[1];
  PackSeeds();
  PageSeeds();
  FontSeeds();
  PictureSeeds();
  XmSeeds();
  return 0;
}
