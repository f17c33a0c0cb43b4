// The reader's entry: its command line and the text screen it leaves.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/music.h"
#include "files/safe_read.h"
#include "lib/pack_writer.h"
#include "reader_process.h"
#include "support/fixture_magazine.h"
#include "support/headless.h"

namespace {

// The strings are taken by value so that argv can point into buffers that live for the whole call;
// argc counts the program name too, so {"vetra"} gives 1.
int Intro(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return IntroEnabled(int(argv.size()), argv.data());
}

// Each case pairs a command line with what IntroEnabled answers: 1 leaves the intro on and 0 turns
// it off. The mixed-case entries show that letter case is ignored.
TEST(CommandLine, IntroSwitchesAreComparedWholeWithoutRegardToCase) {
  struct Case {
    std::vector<std::string> args;
    int intro;
  } cases[] = {
      {{"vetra"}, 1},
      {{"vetra", "/nointro"}, 0},
      {{"vetra", "NOINTRO"}, 0},
      {{"vetra", "-I"}, 0},
      {{"vetra", "Intro_Off"}, 0},
      {{"vetra", "-intro"}, 0},
      {{"vetra", "x", "y", "-i"}, 0},     // any position
      {{"vetra", "-intro2"}, 1},          // only begins with a switch
      {{"vetra", "x-i"}, 1},              // only contains one
      {{"vetra", "nointro", "intro"}, 0}, // nothing sets it again
      {{"-i"}, 1},                        // the program name is not an argument
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Intro(c.args), c.intro) << c.args.back();
  }
}

// Runs the reader's process in `dir` on a headless machine; answers its status.
int RunIn(HeadlessMachine& m, const TempDir& dir, std::vector<std::string> args = {"vetra"}) {
  // The process runs with the fixture's folder as its current directory, so anything a test
  // removes under data/ is missing for that run.
  m->Files().SetCurrentDirectory(dir.Path());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return RunReader(*m, int(argv.size()), argv.data());
}

void PressEscTwice(HeadlessHost& host, uint64_t retrace) {
  // Key 27 (Esc) is pushed at `retrace` and again at the next retrace.
  host.AtRetrace(retrace, [](Machine& m, HeadlessHost&) { m.PushKey(27, 1); });
  host.AtRetrace(retrace + 1, [](Machine& m, HeadlessHost&) { m.PushKey(27, 1); });
}

// Clock values are written as a count times kMs, which is 1000, so 8000 * kMs below is 8,000,000
// in the host clock's units.
constexpr uint64_t kMs = 1000;

TEST(WholeRun, EscTwiceEndsWithTheExitScreenAndStatusZero) {
  TempDir dir;
  WriteFixtureMagazine(dir);
  HeadlessMachine m;
  PressEscTwice(*m.host, 5);
  EXPECT_EQ(RunIn(m, dir, {"vetra", "-i"}), 0);
  m->PowerOff();
  EXPECT_STREQ(currentMusic, "silence");
  EXPECT_FALSE(m.host->displayOpen);
  // A normal end prints nothing to standard output; the farewell goes to the text screen instead.
  EXPECT_EQ(m.host->out, "");
  ASSERT_TRUE(m.host->terminal.textScreenShown);
  EXPECT_EQ(m.host->terminal.textScreen.substr(0, 8), "Goodbye\n");
  // The panel's frames were shown, then the outro cover for its full time.
  EXPECT_GE(m.host->framesShown, 6u);
  EXPECT_GE(m.host->now, 8000 * kMs);
}

TEST(WholeRun, TheIntroShowsTheCoverAndStartsTheFirstTune) {
  TempDir dir;
  WriteFixtureMagazine(dir);
  HeadlessMachine m;
  // With no -i switch the intro runs. The pixel at (5, 5) is sampled at 3000 * kMs, and the leave
  // request at retrace 1 still lets the clock pass 6050 * kMs.
  uint16_t cover = 0;
  m.host->At(3000 * kMs, [&](Machine&, HeadlessHost& h) { cover = h.CurrentFrame().Pixel16(5, 5); });
  PressEscTwice(*m.host, 3);
  m.host->AtRetrace(1, [](Machine& m, HeadlessHost&) { m.RequestLeave(); });
  EXPECT_EQ(RunIn(m, dir), 0);
  EXPECT_EQ(cover, FIXTURE_COVER);
  EXPECT_GE(m.host->now, 6050 * kMs);
}

TEST(WholeRun, APackServesLikeTheFolder) {
  TempDir dir;
  WriteFixtureMagazine(dir);
  CPackWriter pack;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "data")) {
    pack.Add(entry.path().filename().string(), ReadFileBytes(entry.path()));
  }
  pack.Write(dir.Path() / "vetra2.dat");
  // With data/ gone, every resource has to come from vetra2.dat, where each file was stored under
  // its bare name.
  std::filesystem::remove_all(dir.Path() / "data");
  HeadlessMachine m;
  PressEscTwice(*m.host, 5);
  EXPECT_EQ(RunIn(m, dir, {"vetra", "-i"}), 0);
  m->PowerOff();
  EXPECT_EQ(m.host->terminal.textScreen.substr(0, 8), "Goodbye\n");
}

TEST(WholeRun, ALeaveRequestFromOutsideEndsThePanelAndTheOutroAtOnce) {
  TempDir dir;
  WriteFixtureMagazine(dir);
  HeadlessMachine m;
  m.host->AtRetrace(4, [](Machine& m, HeadlessHost&) { m.RequestLeave(); });
  EXPECT_EQ(RunIn(m, dir, {"vetra", "-i"}), 0);
  m->PowerOff();
  // Exactly four frames are shown and the clock stays under 200 * kMs, against at least 8000 * kMs
  // when Esc ends the run, yet the text screen still appears.
  EXPECT_EQ(m.host->framesShown, 4u);
  EXPECT_LT(m.host->now, 200 * kMs);
  EXPECT_TRUE(m.host->terminal.textScreenShown);
}

TEST(WholeRun, AMissingEndTxtAnsEndsWithStatusOneAfterEverythingIsPutBack) {
  TempDir dir;
  WriteFixtureMagazine(dir);
  // Only the text screen's resource is removed. Display, music and standard output end as on a
  // normal run, but no text screen is shown and the error stream names the file.
  std::filesystem::remove(dir.Path() / "data" / "end_txt.ans");
  HeadlessMachine m;
  m.host->AtRetrace(2, [](Machine& m, HeadlessHost&) { m.RequestLeave(); });
  EXPECT_EQ(RunIn(m, dir, {"vetra", "-i"}), 1);
  m->PowerOff();
  EXPECT_FALSE(m.host->displayOpen);
  EXPECT_FALSE(m.host->terminal.textScreenShown);
  EXPECT_STREQ(currentMusic, "silence");
  EXPECT_EQ(m.host->out, "");
  EXPECT_EQ(m.host->err, "vetra: missing resource: end_txt.ans\n");
}

TEST(WholeRun, AMissingPanelPictureEndsWithStatusOneAndPutsTheScreenBack) {
  TempDir dir;
  WriteFixtureMagazine(dir);
  std::filesystem::remove(dir.Path() / "data" / "s_back.btm");
  HeadlessMachine m;
  // No leave request is scheduled here: the missing picture alone ends the run.
  EXPECT_EQ(RunIn(m, dir, {"vetra", "-i"}), 1);
  m->PowerOff();
  EXPECT_FALSE(m.host->displayOpen);
  EXPECT_EQ(m.Run([] { return Machine::Current()->Vbe().CurrentMode(); }), 0x03);
  EXPECT_STREQ(currentMusic, "silence");
  EXPECT_EQ(m.host->err, "vetra: missing resource: s_back.btm\n");
}

TEST(WholeRun, NoMouseOrNoDisplayEndInOrderWithTheirMessages) {
  TempDir dir;
  WriteFixtureMagazine(dir);
  {
    HeadlessMachine m;
    // The block ends the first machine before the second is made. A missing pointer ends with
    // status 0, while a display that fails ends with status 1.
    m.host->hasPointer = false;
    EXPECT_EQ(RunIn(m, dir), 0);
    EXPECT_EQ(m.host->out, " * Mouse not found... fatal error!\n");
  }
  HeadlessMachine m;
  m.host->displayFails = true;
  EXPECT_EQ(RunIn(m, dir), 1);
  // Only the marker U+25A0 between spaces is required of the display's message, not its wording.
  EXPECT_NE(m.host->out.find(" \u25A0 "), std::string::npos);
  EXPECT_FALSE(m.host->displayOpen);
}

// On an interactive terminal the sound kit's set-up screen comes first:
// Return twice goes on to the run; Esc twice, or a terminal that goes
// away, ends it with the kit's message and status 0 before anything else
// was opened.
TEST(WholeRun, TheSoundSetUpScreenStartsOrEndsTheRun) {
  TempDir dir;
  WriteFixtureMagazine(dir);
  struct Case {
    const char* what;
    std::deque<int> keys;
    const char* out;
    bool ran;
  } cases[] = {
      {"return twice", {'\r', '\r'}, "", true},
      {"esc twice", {27, 27}, "IMS initialization error.\n", false},
      {"the terminal goes away", {}, "IMS initialization error.\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    // An empty key queue stands for the terminal going away. The leave request at retrace 2 ends
    // any run that gets past the set-up screen.
    m.host->terminal.interactive = true;
    m.host->terminal.keys = c.keys;
    m.host->AtRetrace(2, [](Machine& mm, HeadlessHost&) { mm.RequestLeave(); });
    EXPECT_EQ(RunIn(m, dir, {"vetra", "-i"}), 0);
    m->PowerOff();
    // In every case the terminal is opened once and closed again, audio ends closed, and `ran` is
    // checked by both the frames and the text screen.
    EXPECT_EQ(m.host->terminal.openings, 1);
    EXPECT_FALSE(m.host->terminal.isOpen);
    EXPECT_EQ(m.host->out, c.out);
    EXPECT_EQ(m.host->framesShown > 0, c.ran);
    EXPECT_EQ(m.host->terminal.textScreenShown, c.ran);
    EXPECT_FALSE(m.host->audio.open);
  }
}

TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
  TempDir dir;
  // dir holds no magazine, so both switches must answer without any resource. rfind at position 0
  // checks that the version line begins with "vetra ".
  HeadlessMachine m;
  EXPECT_EQ(RunIn(m, dir, {"vetra", "--version"}), 0);
  EXPECT_EQ(m.host->out.rfind("vetra ", 0), 0u);
  HeadlessMachine h;
  EXPECT_EQ(RunIn(h, dir, {"vetra", "--help"}), 0);
  EXPECT_NE(h.host->out.find("Usage: vetra"), std::string::npos);
}

}  // namespace
