// Two-operator FM: a sine carrier whose phase a sine modulator moves. The
// modulation index falls from its peak to its resting value during the
// start, then the sound is looped over whole cycles of both operators.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "xm/synth.h"

namespace {

// The period that makes the root a whole number of frames, the start during
// which the index falls, and the loop of whole cycles after it.
struct FmLayout {
  int period = 0;
  double rate = 0;
  std::size_t attack = 0;
  std::size_t loopLength = 0;
};

FmLayout LayOutFm(const SynthRecipe& r) {
  FmLayout f;
  const double f0 = NoteFrequency(r.root);
  f.period = std::max(4, static_cast<int>(std::lround(r.rate / f0)));
  f.rate = f.period * f0;
  f.attack = static_cast<std::size_t>(std::ceil(r.time * f.rate));
  f.loopLength = static_cast<std::size_t>(f.period) * static_cast<std::size_t>(r.cycles);
  return f;
}

}  // namespace

SynthCost FmCost(const SynthRecipe& r) {
  const FmLayout f = LayOutFm(r);
  return {f.attack + f.loopLength, 2};
}

SynthSound RenderFm(const SynthRecipe& r) {
  const FmLayout layout = LayOutFm(r);
  const int period = layout.period;
  SynthSound sound;
  sound.root = r.root;
  sound.rate = layout.rate;
  const std::size_t attack = layout.attack;
  const std::size_t loopLength = layout.loopLength;
  sound.loopStart = attack;
  sound.loopLength = loopLength;
  sound.frames.resize(attack + loopLength);

  for (std::size_t n = 0; n < sound.frames.size(); ++n) {
    const double t = static_cast<double>(n) / sound.rate;
    double index = r.index;
    if (n < attack && r.time > 0) {
      const double left = 1.0 - t / r.time;
      index = r.index + (r.peak - r.index) * left * left;
    }
    // Phase in fundamental cycles counted from the loop start, so that the
    // loop begins and ends at the same phase of both operators.
    const double theta = 2 * std::numbers::pi * (static_cast<double>(n) - static_cast<double>(attack)) / period;
    sound.frames[n] = static_cast<float>(std::sin(r.carrier * theta + index * std::sin(r.ratio * theta)));
  }
  return sound;
}
