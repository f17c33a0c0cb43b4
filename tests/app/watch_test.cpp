// The reader's --watch over packs that change under it: good ones are taken
// on the same page; garbage, an empty file, a pack that lacks what the
// reader asks for by name and one cut short in place are refused with one
// line and a notice in the window's title, and the last good pages stay,
// read from memory whatever became of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/viewer.h"
#include "files/safe_write.h"
#include "format/pack_format.h"
#include "support/fixture_magazine.h"
#include "support/headless.h"

namespace fs = std::filesystem;

namespace {

// Where a page's first letter shows its top-left pixel.
constexpr int kLetterX = 8;
constexpr int kLetterY = 80;
// A step every two seconds of retraces: the pack is looked at once a second.
constexpr uint64_t kStep = 120;

TEST(ReaderWatch, TakesGoodPacksAndRefusesBadOnesKeepingTheLastGoodPages) {
  TempDir dir;
  WriteFixtureMagazine(dir);
  const fs::path pack = dir.Path() / pack::FILE_NAME;
  const std::vector<uint8_t> first = FixturePack(dir.Path() / "data");
  const std::vector<uint8_t> second = FixturePack(dir.Path() / "data", "help.tda");
  const std::vector<uint8_t> lacking = FixturePack(dir.Path() / "data", "", "font1.tdf");
  WriteFileBytes(pack, first);
  // The pack alone: nothing the reader shows may come from data/.
  fs::remove_all(dir.Path() / "data");

  HeadlessMachine m;
  m.host->keepFrames = 0;
  m->Files().SetCurrentDirectory(dir.Path());
  auto letterShown = [&m](char letter) {
    HeadlessHost::Frame f = m.host->CurrentFrame();
    return f.Pixel16(kLetterX, kLetterY) == FixtureLetterPixel(letter);
  };

  // Each step changes the file, then a page is turned (0x4D Right, 0x4B
  // Left, 0: none) once the pack has been looked at; what the reader says
  // and shows is checked before the next step.
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* refusal;  // null: the pack is taken
    uint8_t turn;
    char letter;          // the page's letter after the turn
    const char* title;    // the window's title
  } steps[] = {
      {"garbage renamed over it", [&] { WriteFileBytes(pack, std::vector<uint8_t>(1000, 'Z')); },
       "it is no pack (its directory cannot be read)", 0x4D, 'B',
       "Vetra - Main menu - new pack refused: it is no pack (its directory cannot be read)"},
      {"an empty file renamed over it", [&] { WriteFileBytes(pack, std::vector<uint8_t>()); },
       "it is no pack (its directory cannot be read)", 0x4D, 'C', nullptr},
      {"a pack without font 1", [&] { WriteFileBytes(pack, lacking); }, "font1.tdf is missing", 0x4B, 'B',
       "Vetra - Main menu - new pack refused: font1.tdf is missing"},
      {"a good pack, the same page shown from it", [&] { WriteFileBytes(pack, second); }, nullptr, 0, 'I',
       "Vetra - Help"},
      {"that pack cut short in place", [&] { fs::resize_file(pack, second.size() / 2); }, "is damaged", 0x4B, 'H',
       nullptr},
      {"the first pack again", [&] { WriteFileBytes(pack, first); }, nullptr, 0, 'A', "Vetra - Main menu"},
  };
  uint64_t at = kStep;
  size_t refused = 0;
  for (const Step& step : steps) {
    m.host->AtRetrace(at, [&step](Machine&, HeadlessHost&) { step.change(); });
    m.host->AtRetrace(at + kStep - 20, [&step](Machine& mm, HeadlessHost&) {
      if (step.turn != 0) mm.PushKey(0, step.turn);
    });
    if (step.refusal != nullptr) ++refused;
    m.host->AtRetrace(at + kStep - 2, [&, refused](Machine&, HeadlessHost& h) {
      SCOPED_TRACE(step.what);
      // One line for each pack refused so far, the last naming why.
      EXPECT_EQ(size_t(std::count(h.out.begin(), h.out.end(), '\n')), refused) << h.out;
      if (step.refusal != nullptr) {
        const std::string last = h.out.substr(h.out.rfind('\n', h.out.size() - 2) + 1);
        EXPECT_EQ(last.find("vetra: the new vetra2.dat is refused: "), 0u) << last;
        EXPECT_NE(last.find(step.refusal), std::string::npos) << last;
        EXPECT_NE(last.find("; the last good one stays\n"), std::string::npos) << last;
      }
      if (step.title != nullptr) EXPECT_EQ(h.title, step.title);
      EXPECT_TRUE(letterShown(step.letter)) << "not the page of '" << step.letter << "'";
    });
    at += kStep;
  }
  m.host->AtRetrace(at, [](Machine& mm, HeadlessHost&) { mm.RequestLeave(); });

  std::vector<std::string> args = {"vetra", "/nointro", "--watch"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  EXPECT_EQ(m.Run([&] { return RunViewer(int(argv.size()), argv.data()); }), 0);
  m->PowerOff();
  EXPECT_GE(m.host->retraces, at);
  EXPECT_EQ(m.host->err, "");
}

}  // namespace
