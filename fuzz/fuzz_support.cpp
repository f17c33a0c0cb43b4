/*
 * Holds what the fuzz targets share: inputs cut into sections at the cut marker, one temporary
 * folder per process with a data/ subfolder that a headless machine takes as its current
 * directory, and small fixture fonts and a picture. Targets place files with Put, then run their
 * code through Run, which clears the host's captured output after each body. Put remembers what it
 * last wrote under each path, so runs that repeat the same files touch the disk only when contents
 * change.
 */
#include "fuzz_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "hosts/headless/headless_host.h"
#include "machine/machine.h"
#include "support/page_writer.h"

// There is always at least one section: with no marker the whole input is one, and a marker at the
// end gives an empty last section, so "a<cut>" splits into "a" and "".
std::vector<std::span<const uint8_t>> SplitInput(std::span<const uint8_t> input) {
  std::vector<std::span<const uint8_t>> sections;
  const auto* cut = reinterpret_cast<const uint8_t*>(FUZZ_CUT.data());
  auto from = input.begin();
  while (true) {
    auto at = std::search(from, input.end(), cut, cut + FUZZ_CUT.size());
    sections.emplace_back(from, at);
    if (at == input.end()) break;
    from = at + long(FUZZ_CUT.size());
  }
  return sections;
}

// Undoes SplitInput for sections that hold no marker of their own.
std::vector<uint8_t> JoinSections(const std::vector<std::vector<uint8_t>>& sections) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < sections.size(); ++i) {
    if (i > 0) out.insert(out.end(), FUZZ_CUT.begin(), FUZZ_CUT.end());
    out.insert(out.end(), sections[i].begin(), sections[i].end());
  }
  return out;
}

FuzzWorld& FuzzWorld::Get() {
  static FuzzWorld world;
  return world;
}

FuzzWorld::FuzzWorld() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vetra-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  folder = pattern;
  std::filesystem::create_directories(folder / "data");
  auto h = std::make_unique<HeadlessHost>();
  host = h.get();
  machine = std::make_unique<Machine>(std::move(h));
  machine->Files().SetCurrentDirectory(folder);
}

FuzzWorld::~FuzzWorld() {
  // The machine goes first, so nothing still uses the folder when it is removed.
  machine.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

Machine& FuzzWorld::M() { return *machine; }

void FuzzWorld::Put(const std::string& relative, std::span<const uint8_t> bytes) {
  auto held = written.find(relative);
  // The same bytes as last time mean the file on disk is already right.
  if (held != written.end() && std::ranges::equal(held->second, bytes)) return;
  std::filesystem::path full = folder / relative;
  // An empty span deletes the file, so an empty section leaves its path missing.
  if (bytes.empty()) {
    std::error_code ec;
    std::filesystem::remove(full, ec);
  } else {
    std::ofstream f(full, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) std::abort();
  }
  written[relative].assign(bytes.begin(), bytes.end());
}

int FuzzWorld::Run(const std::function<void()>& body) {
  int status = machine->Run([&] {
    body();
    return 0;
  });
  host->out.clear();
  host->err.clear();
  return status;
}

uint32_t Touch(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  // Every byte goes into the sum, so a sanitizer checks each one as it is read.
  for (uint8_t b : bytes) sum = sum * 31 + b;
  return sum;
}

int32_t HeaderInt32(std::span<const uint8_t> input, size_t at) {
  uint32_t v = 0;
  // Little-endian, with bytes past the input read as 0: just 01 02 at `at` gives 0x0201.
  for (size_t i = 0; i < 4; ++i) v |= uint32_t(HeaderByte(input, at + i)) << (8 * i);
  return int32_t(v);
}

uint8_t HeaderByte(std::span<const uint8_t> input, size_t at) { return at < input.size() ? input[at] : 0; }

std::vector<uint8_t> FixtureGlyphs(int font) {
  std::vector<uint8_t> glyphs = BuildGlyphFile(font, font == 1 ? 256 : 96);
  // Cell background 0, as the magazine's fonts have it: the ink is a
  // diagonal of each cell.
  for (size_t cell = 0; cell < glyphs.size() / 260; ++cell) {
    // Each 260-byte cell is 13 rows of 20 bytes, 10 two-byte pixels a row; only column r % 10
    // keeps its ink, so row 11 keeps column 1.
    for (int r = 0; r < 13; ++r) {
      for (int c = 0; c < 10; ++c) {
        if (c != r % 10) {
          glyphs[cell * 260 + size_t(r) * 20 + size_t(c) * 2] = 0;
          glyphs[cell * 260 + size_t(r) * 20 + size_t(c) * 2 + 1] = 0;
        }
      }
    }
  }
  return glyphs;
}

std::vector<uint8_t> FixtureWidths(int font) {
  return BuildWidthFile(uint8_t(5 + font), font == 1 ? 256 : 96, {{0, 4}, {1, 2}, {2, 10}});
}

void PutFixtureFonts(FuzzWorld& world) {
  // Built once per process and handed to Put on every call.
  static const auto files = [] {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> made;
    for (int f = 1; f <= 5; ++f) {
      made.emplace_back("data/font" + std::to_string(f) + ".tdf", FixtureGlyphs(f));
      made.emplace_back("data/font" + std::to_string(f) + ".tds", FixtureWidths(f));
    }
    return made;
  }();
  for (const auto& [name, bytes] : files) world.Put(name, bytes);
}

std::vector<uint8_t> FixturePictureBytes() {
  std::vector<uint16_t> pixels(30 * 20, 0);
  // A one-pixel border of 0 around distinct inner values: pixel (1,1) is 0x1000 + 37 + 1 = 0x1026.
  for (int y = 1; y < 19; ++y) {
    for (int x = 1; x < 29; ++x) pixels[size_t(y) * 30 + size_t(x)] = uint16_t(0x1000 + x * 37 + y);
  }
  return BuildPicture(30, 20, pixels);
}
