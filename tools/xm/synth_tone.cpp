// Additive tones: saw, square, pulse, triangle, sine, organ and bass, built
// from sine partials so that they are band-limited at the root note. Every
// partial runs a whole number of cycles through the loop, so the loop
// closes without a step; detuned voices differ by whole cycles per loop.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "xm/dsp.h"
#include "xm/synth.h"

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;
constexpr int MAX_PARTIALS = 256;  // bounds the work for very low roots

// Amplitude and phase (sine or cosine) of partial k of a still waveform.
double StillAmplitude(const SynthRecipe& r, int k) {
  switch (r.kind) {
    case SynthKind::SAW:
      return 1.0 / k;
    case SynthKind::BASS:
      return k == 1 ? 1.6 : 1.0 / k;  // a heavier fundamental
    case SynthKind::SQUARE:
      return k % 2 ? 1.0 / k : 0.0;
    case SynthKind::TRIANGLE:
      return k % 2 ? ((k / 2) % 2 ? -1.0 : 1.0) / (static_cast<double>(k) * k) : 0.0;
    case SynthKind::SINE:
      return k == 1 ? 1.0 : 0.0;
    case SynthKind::ORGAN:
      return k <= static_cast<int>(r.partials.size()) ? r.partials[static_cast<std::size_t>(k - 1)] : 0.0;
    default:
      return 0.0;
  }
}

// Magnitude of a two-pole resonant low-pass at frequency f.
double LowPassGain(double f, double corner, double q) {
  if (corner <= 0) return 1.0;
  const double x = f / corner;
  return 1.0 / std::sqrt((1 - x * x) * (1 - x * x) + (x / q) * (x / q));
}

// Offsets of the voices in whole cycles per loop, centred on the root.
std::vector<int> VoiceOffsets(int voices) {
  std::vector<int> offsets;
  if (voices % 2) {
    for (int i = 0; i < voices; ++i) offsets.push_back(i - voices / 2);
  } else {
    for (int i = 1; i <= voices / 2; ++i) {
      offsets.push_back(-i);
      offsets.push_back(i);
    }
  }
  return offsets;
}

// Where a tone's frames go: the period that makes its root a whole number
// of frames, the loop of whole cycles, the filter sweep before it, and the
// partials summed for each voice.
struct ToneLayout {
  double f0 = 0;
  int period = 0;
  double rate = 0;
  int cycles = 0;
  std::size_t loopLength = 0;
  std::size_t attack = 0;
  std::vector<int> offsets;
  int partials = 0;
};

ToneLayout LayOutTone(const SynthRecipe& r) {
  ToneLayout t;
  t.f0 = NoteFrequency(r.root);
  t.period = std::max(4, static_cast<int>(std::lround(r.rate / t.f0)));
  t.rate = t.period * t.f0;  // the rate at which one period is a whole number of frames
  const bool moving = r.voices > 1 || (r.kind == SynthKind::PULSE && r.pwm > 0);
  t.cycles = moving ? std::max(static_cast<int>(std::lround(r.loop * t.f0)), r.voices) : r.cycles;
  t.loopLength = static_cast<std::size_t>(t.period) * static_cast<std::size_t>(t.cycles);
  const bool sweeping = r.sweep > 0 && r.time > 0;
  t.attack = sweeping ? static_cast<std::size_t>(std::ceil(r.time * t.rate)) : 0;
  t.offsets = VoiceOffsets(r.voices);
  const int maxOffset = t.offsets.empty() ? 0 : *std::max_element(t.offsets.begin(), t.offsets.end());
  const double topVoice = t.f0 * (t.cycles + maxOffset) / t.cycles;
  const double limit = std::min(r.bandwidth, 0.45 * t.rate);
  t.partials = std::clamp(static_cast<int>(limit / topVoice), 1, MAX_PARTIALS);
  return t;
}

}  // namespace

SynthCost ToneCost(const SynthRecipe& r) {
  const ToneLayout t = LayOutTone(r);
  return {t.attack + t.loopLength, static_cast<std::size_t>(t.partials) * (t.offsets.size() + 1)};
}

SynthSound RenderTone(const SynthRecipe& r) {
  const ToneLayout layout = LayOutTone(r);
  const double f0 = layout.f0;
  SynthSound sound;
  sound.root = r.root;
  sound.rate = layout.rate;

  const bool pulse = r.kind == SynthKind::PULSE;
  const int cycles = layout.cycles;
  const std::size_t loopLength = layout.loopLength;
  const bool sweeping = r.sweep > 0 && r.time > 0;
  const std::size_t attack = layout.attack;
  sound.loopStart = attack;
  sound.loopLength = loopLength;
  sound.frames.assign(attack + loopLength, 0.0f);

  const std::vector<int>& offsets = layout.offsets;
  const int partials = layout.partials;

  std::vector<double> voicePhase;
  CNoise random(r.seed);
  for (std::size_t v = 0; v < offsets.size(); ++v) voicePhase.push_back(v == 0 ? 0.0 : (random.Next() + 1) * std::numbers::pi);

  std::vector<double> still(static_cast<std::size_t>(partials) + 1);
  for (int k = 1; k <= partials; ++k) still[static_cast<std::size_t>(k)] = StillAmplitude(r, k);

  std::vector<double> weight(static_cast<std::size_t>(partials) + 1);
  for (std::size_t n = 0; n < sound.frames.size(); ++n) {
    const double t = static_cast<double>(n) / sound.rate;
    const double loopPos = (static_cast<double>(n) - static_cast<double>(attack)) / static_cast<double>(loopLength);
    double corner = r.cutoff;
    if (sweeping && n < attack) {
      const double left = 1.0 - t / r.time;
      corner = r.cutoff + (r.sweep - r.cutoff) * left * left * left;
    }
    const double duty = pulse ? std::clamp(r.width + r.pwm * std::sin(TWO_PI * loopPos), 0.02, 0.98) : 0.5;
    for (int k = 1; k <= partials; ++k) {
      const double a = pulse ? std::sin(std::numbers::pi * k * duty) / k : still[static_cast<std::size_t>(k)];
      weight[static_cast<std::size_t>(k)] = a * LowPassGain(k * f0, corner, r.resonance);
    }
    double sum = 0;
    for (std::size_t v = 0; v < offsets.size(); ++v) {
      const double cyclesOfVoice = cycles + offsets[v];
      const double theta = TWO_PI * cyclesOfVoice * loopPos + voicePhase[v];
      for (int k = 1; k <= partials; ++k) {
        const double w = weight[static_cast<std::size_t>(k)];
        if (w == 0) continue;
        sum += pulse ? w * std::cos(k * (theta - std::numbers::pi * duty)) : w * std::sin(k * theta);
      }
    }
    sound.frames[n] = static_cast<float>(sum);
  }
  return sound;
}
