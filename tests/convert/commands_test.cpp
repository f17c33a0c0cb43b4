// The converters' commands as users run them: what they write, and failures
// as one line on standard error with exit status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless.h"
#include "support/run_command.h"

namespace fs = std::filesystem;

namespace {

using Result = CommandResult;

// Runs the converter program built as VETRA_MAG_PROGRAM in `cwd` and returns its exit status with
// its captured standard output and error text.
Result RunMag(const fs::path& cwd, const std::vector<std::string>& args) {
  return RunCommand(VETRA_MAG_PROGRAM, cwd, args);
}

}  // namespace

TEST(Commands, WriteWhatTheReaderReads) {
  TempDir dir;
  // The last three bytes form one multibyte character, so the preview check below shows whether it
  // survives the trip into the screen file and back.
  dir.Write("bye.txt", std::string_view("{bg=blue fg=yellow}Bye{reset} \xE2\x99\xA5\n"));
  Result r = RunMag(dir.Path(), {"screen", "bye.txt", "-o", "end_txt.ans"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string screen = Slurp(dir.Path() / "end_txt.ans");
  // A screen file always has this fixed size, however little text goes in.
  ASSERT_EQ(screen.size(), 4000u);
  // Each cell takes two bytes: the character, then a second byte. The three letters share one
  // second byte, and the space and the last character share another. The multibyte character is
  // stored as the single byte 3.
  EXPECT_EQ(screen.substr(0, 10), std::string("B\x1E" "y\x1E" "e\x1E" " \x07" "\x03\x07", 10));

  r = RunMag(dir.Path(), {"screen", "--preview", "end_txt.ans", "--plain"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Bye \xE2\x99\xA5");

  r = RunMag(dir.Path(), {"font", VETRA_DEJAVU_DIR "/DejaVuSansMono.ttf", "-o", "font3", "--codepage",
                          "latin1", "--ink", "#10304a", "--paper", "#e8e0c8", "--preview", "font3.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The glyph file is 224 cells of 260 bytes each (224 * 260 = 58240), and the widths file holds
  // one byte per code from 32 to 255.
  EXPECT_EQ(fs::file_size(dir.Path() / "font3.tdf"), 58240u);
  EXPECT_EQ(fs::file_size(dir.Path() / "font3.tds"), 224u);
  EXPECT_TRUE(fs::exists(dir.Path() / "font3.png"));
  // A monospaced face keeps one advance.
  const std::string widths = Slurp(dir.Path() / "font3.tds");
  // Widths are indexed by code minus 32, because the first entry belongs to code 32.
  EXPECT_EQ(widths['W' - 32], widths['i' - 32]);

  r = RunMag(dir.Path(), {"image", "font3.png", "-o", "font3.btm"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string btm = Slurp(dir.Path() / "font3.btm");
  ASSERT_GE(btm.size(), 4u);
  // The header holds width and height as little-endian 16-bit values, followed by two bytes per
  // pixel. For example, 9 by 9 gives 4 + 2 * 81 = 166 bytes.
  EXPECT_EQ(btm.size(), 4 + 2 * size_t(uint8_t(btm[0]) | uint8_t(btm[1]) << 8) *
                                size_t(uint8_t(btm[2]) | uint8_t(btm[3]) << 8));
}

TEST(Commands, FailuresAreOneLineWithStatusOne) {
  TempDir dir;
  dir.Write("bad.txt", std::string_view("fine\nnot \xE2\x98\x83 fine\n"));
  dir.Write("bad.glyphs", std::string_view("char A 5\n..?\n"));
  // The header claims 9 by 9 pixels, but only one pixel byte follows.
  dir.Write("short.btm", std::vector<uint8_t>{9, 0, 9, 0, 1});
  dir.Write("four.ans", std::string_view("too short"));
  struct Case {
    std::vector<std::string> args;
    const char* naming;
  } cases[] = {
      {{"screen", "bad.txt", "-o", "x.ans"}, "bad.txt:2:5: "},
      {{"screen", "--preview", "four.ans"}, "four.ans: "},
      {{"screen", "bad.txt", "--attribute", "7"}, "--attribute"},
      {{"font", "bad.glyphs", "-o", "x"}, "bad.glyphs:2:3: "},
      {{"font", "missing.ttf", "-o", "x"}, "missing.ttf: "},
      {{"font", "bad.txt", "-o", "x"}, "bad.txt: "},
      {{"font", "bad.glyphs", "-o", "x", "--ink", "red"}, "--ink"},
      {{"image", "short.btm"}, "short.btm: "},
      {{"image", "bad.txt"}, "bad.txt: "},
      {{"image", "missing.png"}, "missing.png: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Result r = RunMag(dir.Path(), c.args);
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(r.err.empty());
    // The message has exactly one newline, and that newline is its last character.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find(c.naming), std::string::npos) << r.err;
  }
  // A failed command leaves no output file behind.
  EXPECT_FALSE(fs::exists(dir.Path() / "x.tdf"));
  EXPECT_FALSE(fs::exists(dir.Path() / "x.ans"));
}
