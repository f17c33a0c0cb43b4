// Long random runs of the whole reader: the panel over a magazine for
// 100,000 frames of seeded moves, clicks and keys, and whole runs from the
// command line to the exit screen with random input on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/music.h"
#include "app/viewer.h"
#include "soak_rig.h"
#include "support/damaged_magazine.h"
#include "support/fixture_magazine.h"
#include "support/headless.h"

namespace {

TEST(Soak, ThePanelOverTheFixtureMagazine) {
  TempDir dir;
  WriteFixtureMagazine(dir);
  SoakOptions options = SoakOptionsFromEnvironment(100000, 20240611);
  SCOPED_TRACE("seed " + std::to_string(options.seed));
  SoakTally tally = RunPanelSoak(dir.Path(), options);
  std::printf("soak: %s\n", Describe(tally).c_str());
  // The walk went everywhere the checks look.
  EXPECT_EQ(tally.frames, options.frames);
  EXPECT_GT(tally.mainMenuReturns, tally.frames / 1000);
  EXPECT_GT(tally.musicSwitches, tally.frames / 1000);
  EXPECT_GT(tally.confirmedLeaves, 0);
  EXPECT_EQ(tally.deepestHistory, 100);
}

// The sample magazine as vetra-mag builds it: its pack, every page and
// picture, the four tunes.
TEST(Soak, ThePanelOverTheSampleMagazine) {
  const std::filesystem::path folder = VETRA_SAMPLE_MAGAZINE;
  ASSERT_TRUE(std::filesystem::exists(folder / "vetra2.dat"))
      << folder << " has no pack: CTest builds it first (SampleMagazine.Builds)";
  SoakOptions options = SoakOptionsFromEnvironment(100000, 20240612);
  SCOPED_TRACE("seed " + std::to_string(options.seed));
  SoakTally tally = RunPanelSoak(folder, options);
  std::printf("soak: %s\n", Describe(tally).c_str());
  EXPECT_EQ(tally.frames, options.frames);
  EXPECT_GT(tally.mainMenuReturns, tally.frames / 1000);
  EXPECT_GT(tally.musicSwitches, tally.frames / 1000);
  for (const char* file : {"mainmenu.tda", "help.tda", "music.tda", "quorlin.tda"}) {
    EXPECT_EQ(tally.filesShown.count(file), 1u) << file;
  }
}

// Pictures, fonts, pages and tunes damaged in every way the reader must
// bear, under the same walk.
TEST(Soak, ThePanelOverADamagedMagazine) {
  TempDir dir;
  WriteDamagedMagazine(dir);
  SoakOptions options = SoakOptionsFromEnvironment(20000, 99);
  options.frames = std::min<int64_t>(options.frames, 20000);
  SCOPED_TRACE("seed " + std::to_string(options.seed));
  SoakTally tally = RunPanelSoak(dir.Path(), options);
  std::printf("soak: %s\n", Describe(tally).c_str());
  EXPECT_EQ(tally.frames, options.frames);
  EXPECT_GT(tally.mainMenuReturns, 0);
  for (const char* file : {"garbage.tda", "help.tda", "crowded.tda", "music.tda"}) {
    EXPECT_EQ(tally.filesShown.count(file), 1u) << file;
  }
  for (const char* tune : {"music2.xm", "music3.xm", "music4.xm"}) {
    EXPECT_EQ(tally.tunesStarted.count(tune), 1u) << tune;
  }
}

// Whole runs: start-up, the covers, the panel under random input until the
// input leaves (or the run has had its frames), shutdown and the exit screen.
TEST(Soak, WholeRunsEndInOrderWhateverTheInput) {
  TempDir dir;
  WriteFixtureMagazine(dir);
  SoakOptions options = SoakOptionsFromEnvironment(20000, 7);
  const int runs = 8;
  for (int run = 0; run < runs; ++run) {
    const uint64_t seed = options.seed + uint64_t(run);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const uint64_t limit = uint64_t(options.frames / runs);

    HeadlessMachine m;
    m.host->keepFrames = 0;
    m->Files().SetCurrentDirectory(dir.Path());
    HeadlessHost::Action step = [&](Machine& machine, HeadlessHost& host) {
      if (host.retraces >= limit) {
        machine.RequestLeave();
        return;
      }
      if (below(2) == 0) host.MoveTo(below(700) - 30, below(540) - 30);
      int roll = below(100);
      if (roll < 10) {
        host.Tap(below(3) == 0 ? 1 : 0);
      } else if (roll < 25) {
        const uint8_t scans[] = {59, 60, 61, 62, 63, 72, 75, 77, 80, 68};
        machine.PushKey(0, scans[below(int(std::size(scans)))]);
      } else if (roll < 30) {
        machine.PushKey(uint8_t(below(10) == 0 ? 27 : 8), 0);
      } else if (roll < 35) {
        machine.PushKey(uint8_t('a' + below(26)), 0);
      }
      host.AtRetrace(host.retraces + 1, step);
    };
    m.host->AtRetrace(1, step);
    std::vector<std::string> args = {"vetra"};
    if (run % 2 == 0) args.push_back("-i");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    int status = m.Run([&] { return RunViewer(int(argv.size()), argv.data()); });
    m->PowerOff();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m.host->out, "");
    EXPECT_EQ(m.host->err, "");
    EXPECT_FALSE(m.host->displayOpen);
    EXPECT_STREQ(currentMusic, "silence");
    ASSERT_TRUE(m.host->terminal.textScreenShown);
    EXPECT_EQ(m.host->terminal.textScreen.substr(0, 8), "Goodbye\n");
  }
}

}  // namespace
