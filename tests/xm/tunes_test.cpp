// The sample magazine's four tunes: they compile, fit the size limit, pass
// the reader's checks, load cleanly, play 1 to 3 minutes at a good level
// without clipping, and loop back without a click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "xm/tune_compiler.h"
#include "xm_support.h"

namespace {
namespace {

constexpr int RATE = 44100;
constexpr std::size_t CHUNK = 64;  // frames rendered between position queries

struct Stereo {
  std::vector<float> left, right;
};

double Decibels(double ratio) { return 20 * std::log10(std::max(ratio, 1e-9)); }

// Largest step between neighbouring frames in [from, to).
float LargestStep(const Stereo& s, std::size_t from, std::size_t to) {
  float largest = 0;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < s.left.size(); ++i) {
    largest = std::max({largest, std::fabs(s.left[i] - s.left[i - 1]), std::fabs(s.right[i] - s.right[i - 1])});
  }
  return largest;
}

// Mean difference in dB between the loudness of two-second windows from
// frame `a` and from frame `b`, over `windows` windows. Loudness rather than
// the waveform, since notes held across the loop (a pad's detuned voices)
// sound the same at another phase.
double LoudnessDifferenceDb(const Stereo& s, std::size_t a, std::size_t b, int windows) {
  const std::size_t width = 2 * RATE;
  double total = 0;
  for (int w = 0; w < windows; ++w) {
    double ea = 1e-12, eb = 1e-12;
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t ia = a + static_cast<std::size_t>(w) * width + i;
      const std::size_t ib = b + static_cast<std::size_t>(w) * width + i;
      ea += s.left[ia] * s.left[ia] + s.right[ia] * s.right[ia];
      eb += s.left[ib] * s.left[ib] + s.right[ib] * s.right[ib];
    }
    total += std::fabs(10 * std::log10(ea / eb));
  }
  return total / windows;
}

class Tune : public testing::TestWithParam<const char*> {};

TEST_P(Tune, CompilesToAModuleThatPlaysWellAndLoopsCleanly) {
  const std::string name = GetParam();
  std::ifstream in(std::string(VETRA_MUSIC_DIR) + "/" + name + ".tune", std::ios::binary);
  ASSERT_TRUE(in) << name;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_EQ(BuildTune(text, name + ".tune", bytes, error), 1) << error;
  EXPECT_LT(bytes.size(), 200u * 1024u);
  EXPECT_TRUE(PassesReaderChecks(bytes));

  auto loaded = Load(bytes);
  openmpt::module& mod = *loaded->module;
  EXPECT_EQ(loaded->log.str(), "") << "libopenmpt had something to say";
  EXPECT_GE(mod.get_num_channels(), 4);
  EXPECT_LE(mod.get_num_channels(), 8);
  const double seconds = mod.get_duration_seconds();
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 180.0);

  // The song and 10 seconds of its second pass, noting where the restart
  // position starts in the first pass and where the song loops.
  const int restart = bytes[66] | (bytes[67] << 8);
  mod.set_repeat_count(1);
  Stereo s;
  std::size_t restartFrame = 0, loopFrame = 0;
  bool restartSeen = false;
  int lastOrder = 0;
  std::vector<float> left(CHUNK), right(CHUNK);
  while (loopFrame == 0 || s.left.size() < loopFrame + 10 * RATE) {
    const int order = mod.get_current_order();
    if (order < lastOrder && loopFrame == 0) {
      loopFrame = s.left.size();
      EXPECT_EQ(order, restart) << "the song does not loop back to its restart position";
    }
    if (order == restart && !restartSeen) {
      restartFrame = s.left.size();
      restartSeen = true;
    }
    lastOrder = order;
    const std::size_t n = mod.read(RATE, CHUNK, left.data(), right.data());
    ASSERT_GT(n, 0u) << "the song stopped instead of looping";
    s.left.insert(s.left.end(), left.begin(), left.begin() + static_cast<long>(n));
    s.right.insert(s.right.end(), right.begin(), right.begin() + static_cast<long>(n));
  }

  float peak = 0;
  double energy = 0;
  for (std::size_t i = 0; i < loopFrame; ++i) {
    peak = std::max({peak, std::fabs(s.left[i]), std::fabs(s.right[i])});
    energy += s.left[i] * s.left[i] + s.right[i] * s.right[i];
  }
  const double rms = std::sqrt(energy / (2.0 * static_cast<double>(loopFrame)));
  EXPECT_LT(peak, 0.95f) << "too close to clipping";
  EXPECT_GT(Decibels(rms), -30.0) << "too quiet";

  // No click where the song loops: no step there larger than the music
  // makes elsewhere; and after the loop the restart position plays as it
  // did the first time (once the notes ringing across have ended).
  const float junctionStep = LargestStep(s, loopFrame - RATE / 200, loopFrame + RATE / 200);
  const float songStep = LargestStep(s, 0, loopFrame);
  EXPECT_LE(junctionStep, songStep);
  const double atLoop = LoudnessDifferenceDb(s, restartFrame, loopFrame, 1);
  const double later = LoudnessDifferenceDb(s, restartFrame + 6 * RATE, loopFrame + 6 * RATE, 2);
  EXPECT_LT(later, 1.0) << "the second pass does not repeat the first";

  std::printf("%s: %zu bytes, %d channels, %.1f s (loop from %.1f s), peak %.1f dBFS, RMS %.1f dBFS, "
              "step at loop %.3f (largest %.3f), loudness after loop vs restart: %.2f dB, from 6 s %.2f dB\n",
              name.c_str(), bytes.size(), mod.get_num_channels(), seconds, restartFrame / double(RATE), Decibels(peak),
              Decibels(rms), junctionStep, songStep, atLoop, later);
}

INSTANTIATE_TEST_SUITE_P(SampleMagazine, Tune, testing::Values("music1", "music2", "music3", "music4"));

}  // namespace
}  // namespace
