// The viewer's entry: its command line and the text screen it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/viewer.h"
#include "support/headless.h"

namespace {

int Intro(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return IntroEnabled(int(argv.size()), argv.data());
}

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

// Runs the viewer in `dir` on a headless machine; answers its status.
int RunIn(HeadlessMachine& m, const TempDir& dir, std::vector<std::string> args = {"vetra"}) {
  m->Files().SetCurrentDirectory(dir.Path());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return m.Run([&] { return RunViewer(int(argv.size()), argv.data()); });
}

TEST(ExitScreen, TheTextScreenShowsEndTxtAnsThroughTextMemory) {
  TempDir dir;
  std::vector<uint8_t> screen(4000);
  for (int i = 0; i < 2000; ++i) {
    screen[size_t(i) * 2] = ' ';
    screen[size_t(i) * 2 + 1] = 0x1F;
  }
  const std::string bye = "Thanks for reading \xFE";
  for (size_t i = 0; i < bye.size(); ++i) screen[80 * 2 * 3 + i * 2] = uint8_t(bye[i]);
  dir.Write("data/END_TXT.ANS", screen);
  HeadlessMachine m;
  EXPECT_EQ(RunIn(m, dir, {"vetra", "-nointro"}), 0);
  m->PowerOff();
  ASSERT_TRUE(m.host->textScreenShown);
  EXPECT_EQ(m.host->textCells, screen);
  EXPECT_NE(m.host->textScreen.find("\n\n\nThanks for reading \u25A0\n"), std::string::npos);
}

TEST(ExitScreen, AMissingEndTxtAnsEndsWithStatusOneAndNamesIt) {
  TempDir dir;
  dir.Write("data/readme.txt", std::string("x"));
  HeadlessMachine m;
  EXPECT_EQ(RunIn(m, dir), 1);
  m->PowerOff();
  EXPECT_FALSE(m.host->textScreenShown);
  EXPECT_EQ(m.host->out, "");
  EXPECT_EQ(m.host->err, "vetra: missing resource: end_txt.ans\n");
}

TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
  TempDir dir;
  HeadlessMachine m;
  EXPECT_EQ(RunIn(m, dir, {"vetra", "--version"}), 0);
  EXPECT_EQ(m.host->out.rfind("vetra ", 0), 0u);
  HeadlessMachine h;
  EXPECT_EQ(RunIn(h, dir, {"vetra", "--help"}), 0);
  EXPECT_NE(h.host->out.find("Usage: vetra"), std::string::npos);
}

}  // namespace
