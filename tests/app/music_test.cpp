// SwitchMusic over a directory of modules, heard through the headless host's
// audio output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "app/music.h"
#include "soundkit/ims.h"
#include "support/headless.h"
#include "support/xm_maker.h"

namespace {

class Music : public ::testing::Test {
 protected:
  // The module names differ in case from the names asked for, and SILENCE is a real module; a
  // refused module and a missing one cover the failures.
  void SetUp() override {
    XmMakerOptions other;
    other.patterns = 3;
    other.samplePanning = 40;
    dir.Write("data/MUSIC1.XM", MakeXm());
    dir.Write("data/music2.xm", MakeXm(other));
    dir.Write("data/SILENCE", MakeXm(other));
    dir.Write("data/broken.xm", std::string_view("Extended Module: not really a module at all"));
    m->Files().SetCurrentDirectory(dir.Path());
    // Every test starts with the resources open, the kit started on its defaults and the silent
    // name current.
    ASSERT_EQ(resources.Open(nullptr), 1);
    ImsSettings s;
    ImsFillDefaults(s);
    ASSERT_EQ(ImsInit(s), 1);
    ASSERT_STREQ(currentMusic, "silence");
  }
  void TearDown() override {
    // Back to silence before the kit closes, so no module stays loaded between tests.
    SwitchMusic("silence", resources);
    ImsClose();
  }

  // `seconds` of the kit's output, 16-bit stereo.
  std::vector<int16_t> Play(double seconds) {
    // 44100 stereo frames a second: 0.2 s is 8820 frames, 17640 samples; Pull is given the byte
    // count, twice the sample count.
    std::vector<int16_t> pcm(size_t(seconds * 44100) * 2);
    EXPECT_TRUE(m.host->audio.Pull(std::span(reinterpret_cast<uint8_t*>(pcm.data()), pcm.size() * 2)));
    return pcm;
  }
  // True only when every sample is zero, so an empty buffer counts as silent.
  static bool Silent(const std::vector<int16_t>& pcm) {
    for (int16_t v : pcm) {
      if (v != 0) return false;
    }
    return true;
  }

  TempDir dir;
  HeadlessMachine m;
  CResource resources;
};

TEST_F(Music, SwitchesPlayAndSilenceStops) {
  SwitchMusic("silence", resources);  // silence while silent changes nothing
  EXPECT_STREQ(currentMusic, "silence");
  EXPECT_TRUE(Silent(Play(0.2)));

  SwitchMusic("music1.xm", resources);
  EXPECT_STREQ(currentMusic, "music1.xm");
  // The resource's count is 0 even though the tune plays on.
  EXPECT_EQ(resources.RefCount("music1.xm"), 0);  // the bytes went back at once
  EXPECT_FALSE(Silent(Play(0.5)));

  SwitchMusic("music2.xm", resources);
  EXPECT_STREQ(currentMusic, "music2.xm");
  EXPECT_FALSE(Silent(Play(0.5)));

  SwitchMusic("silence", resources);
  EXPECT_STREQ(currentMusic, "silence");
  EXPECT_TRUE(Silent(Play(0.2)));
}

TEST_F(Music, TheSameTuneStartsOverFromItsBeginning) {
  SwitchMusic("music1.xm", resources);
  std::vector<int16_t> first = Play(0.3);
  Play(0.4);
  // Switching to the tune already playing restarts it, so the next 0.3 s should match the first.
  SwitchMusic("music1.xm", resources);
  std::vector<int16_t> again = Play(0.3);
  int worst = 0;  // the output is dithered: equal within a few steps
  for (size_t i = 0; i < first.size(); ++i) worst = std::max(worst, std::abs(first[i] - again[i]));
  EXPECT_LE(worst, 4);
}

TEST_F(Music, ARefusedModuleKeepsItsNameInSilence) {
  SwitchMusic("music1.xm", resources);
  SwitchMusic("broken.xm", resources);
  EXPECT_STREQ(currentMusic, "broken.xm");
  // The failed module's name stays current while the output is silent.
  EXPECT_TRUE(Silent(Play(0.2)));
  EXPECT_EQ(resources.RefCount("broken.xm"), 0);
  SwitchMusic("music2.xm", resources);  // frees what the failed load left
  EXPECT_FALSE(Silent(Play(0.3)));
}

TEST_F(Music, ANameLikeSilenceInAnotherCaseIsAResource) {
  // Only the lower-case name means silence: "Silence" is looked up as a file and finds SILENCE.
  SwitchMusic("Silence", resources);
  EXPECT_STREQ(currentMusic, "Silence");
  EXPECT_FALSE(Silent(Play(0.3)));
}

TEST_F(Music, AMissingModuleEndsTheProgram) {
  // Run returns the status the missing module ended the program with, and the name was set before
  // the failure.
  EXPECT_EQ(m.Run([&] {
    SwitchMusic("nothing.xm", resources);
    return 0;
  }),
            1);
  EXPECT_STREQ(currentMusic, "nothing.xm");
}

TEST_F(Music, AModuleLargerThanOneAndAHalfMegabytesPlaysWhole) {
  XmMakerOptions big;
  big.paddingSampleBytes = 1600000;  // the sound's sample lies past 1,500,000 bytes
  dir.Write("data/big.xm", MakeXm(big));
  SwitchMusic("big.xm", resources);
  EXPECT_FALSE(Silent(Play(0.5)));
}

}  // namespace
