#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "xm/synth.h"

namespace {
namespace {

SynthRecipe Recipe(std::string_view kind, const std::vector<SynthParam>& params) {
  SynthRecipe recipe;
  EXPECT_EQ(ParseSynthRecipe(kind, params, recipe), "") << kind;
  return recipe;
}

// A looped sound must run from its last frame into its loop start as
// smoothly as it runs on either side: no click at the seam.
TEST(Synth, LoopsCloseWithoutAStep) {
  struct Case {
    const char* kind;
    std::vector<SynthParam> params;
  };
  const Case cases[] = {
      {"saw", {}},
      {"saw", {{"voices", "5"}, {"loop", "0.5"}, {"cutoff", "900"}}},
      {"pulse", {{"width", "0.3"}, {"pwm", "0.2"}, {"loop", "0.25"}}},
      {"organ", {{"partials", "1,0.5,0.2"}, {"root", "a2"}}},
      {"bass", {}},
      {"fm", {{"ratio", "3.5"}, {"cycles", "2"}, {"root", "c6"}}},
  };
  for (const Case& c : cases) {
    const SynthSound sound = Synthesize(Recipe(c.kind, c.params));
    ASSERT_GT(sound.loopLength, 0u) << c.kind;
    ASSERT_EQ(sound.loopStart + sound.loopLength, sound.frames.size()) << c.kind;
    // The step across the seam against the steps on either side of it: a
    // loop a frame too long or too short makes it about twice as large.
    const std::vector<float>& f = sound.frames;
    const std::size_t first = sound.loopStart, last = f.size() - 1;
    const float seam = std::fabs(f[first] - f[last]);
    const float beside = std::max(std::fabs(f[first + 1] - f[first]), std::fabs(f[last] - f[last - 1]));
    EXPECT_LE(seam, 1.5f * beside + 1e-6f) << c.kind;
  }
}

TEST(Synth, PercussionEndsInSilence) {
  for (const char* kind : {"kick", "snare", "hat", "noise"}) {
    const SynthSound sound = Synthesize(Recipe(kind, {}));
    ASSERT_FALSE(sound.frames.empty()) << kind;
    EXPECT_EQ(sound.loopLength, 0u) << kind;
    EXPECT_LT(std::fabs(sound.frames.back()), 1e-4f) << kind;
  }
}

}  // namespace
}  // namespace
