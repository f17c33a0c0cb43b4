// One-shot percussion: kick (a sine falling in pitch), snare (a tuned body
// and band-passed noise), hi-hat (metallic squares and high-passed noise)
// and plain filtered noise. Each ends in a short fade to silence.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "xm/dsp.h"
#include "xm/synth.h"

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

std::size_t OneShotFrames(const SynthRecipe& r) {
  return std::max<std::size_t>(16, static_cast<std::size_t>(r.length * r.rate));
}

SynthSound OneShot(const SynthRecipe& r) {
  SynthSound sound;
  sound.rate = r.rate;
  sound.root = r.root;
  sound.frames.assign(OneShotFrames(r), 0.0f);
  return sound;
}

// Raised-cosine fade over the last 5 ms (or tenth of the sound), so that
// the sample ends at zero.
void FadeOut(SynthSound& sound) {
  const std::size_t size = sound.frames.size();
  const std::size_t fade = std::min(size / 10 + 1, static_cast<std::size_t>(sound.rate * 0.005) + 1);
  for (std::size_t i = 0; i < fade; ++i) {
    const double g = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(fade));
    sound.frames[size - 1 - i] *= static_cast<float>(g);
  }
}

}  // namespace

SynthCost OneShotCost(const SynthRecipe& r) {
  // The hat's six oscillators are its most per frame.
  return {OneShotFrames(r), 8};
}

SynthSound RenderKick(const SynthRecipe& r) {
  SynthSound sound = OneShot(r);
  CNoise noise(r.seed);
  CBiquad clickFilter = CBiquad::LowPass(4000, 0.7, r.rate);
  double phase = 0;
  for (std::size_t n = 0; n < sound.frames.size(); ++n) {
    const double t = static_cast<double>(n) / r.rate;
    const double f = r.end + (r.start - r.end) * std::exp(-t / r.fall);
    phase += TWO_PI * f / r.rate;
    double x = std::sin(phase) * std::exp(-t / r.decay);
    x += r.click * clickFilter.Process(noise.Next()) * std::exp(-t / 0.004);
    if (r.drive > 1) x = std::tanh(r.drive * x) / std::tanh(r.drive);
    sound.frames[n] = static_cast<float>(x);
  }
  FadeOut(sound);
  return sound;
}

SynthSound RenderSnare(const SynthRecipe& r) {
  SynthSound sound = OneShot(r);
  CNoise noise(r.seed);
  CBiquad band = CBiquad::BandPass(r.color, 0.6, r.rate);
  CBiquad air = CBiquad::HighPass(r.color * 1.5, 0.7, r.rate);
  double phase = 0;
  for (std::size_t n = 0; n < sound.frames.size(); ++n) {
    const double t = static_cast<double>(n) / r.rate;
    phase += TWO_PI * r.tone * (1 + 0.4 * std::exp(-t / 0.012)) / r.rate;
    const double body = std::sin(phase) * std::exp(-t / (r.decay * 0.5));
    const double white = noise.Next();
    const double hiss = (1.6 * band.Process(white) + 0.5 * air.Process(white)) * std::exp(-t / r.decay);
    sound.frames[n] = static_cast<float>((1 - r.noise) * body + r.noise * hiss);
  }
  FadeOut(sound);
  return sound;
}

SynthSound RenderHat(const SynthRecipe& r) {
  // Six square oscillators at inharmonic ratios give the metallic ring.
  static constexpr std::array<double, 6> METAL_HZ{205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  SynthSound sound = OneShot(r);
  CNoise noise(r.seed);
  const double corner = r.highpass > 0 ? r.highpass : 7000;
  CBiquad high1 = CBiquad::HighPass(corner, 0.7, r.rate);
  CBiquad high2 = CBiquad::HighPass(corner, 0.7, r.rate);
  std::array<double, 6> phase{};
  for (std::size_t n = 0; n < sound.frames.size(); ++n) {
    const double t = static_cast<double>(n) / r.rate;
    double ring = 0;
    for (std::size_t i = 0; i < METAL_HZ.size(); ++i) {
      phase[i] = std::fmod(phase[i] + METAL_HZ[i] * 2.0 / r.rate, 1.0);
      ring += phase[i] < 0.5 ? 1.0 : -1.0;
    }
    const double x = r.metal * ring / 6.0 + (1 - r.metal) * noise.Next();
    sound.frames[n] = static_cast<float>(high2.Process(high1.Process(x)) * std::exp(-t / r.decay));
  }
  FadeOut(sound);
  return sound;
}

SynthSound RenderNoise(const SynthRecipe& r) {
  SynthSound sound = OneShot(r);
  CNoise noise(r.seed);
  CBiquad high = CBiquad::HighPass(r.highpass > 0 ? r.highpass : 20, 0.7, r.rate);
  CBiquad low = CBiquad::LowPass(r.cutoff > 0 ? r.cutoff : r.rate * 0.45, 0.7, r.rate);
  for (std::size_t n = 0; n < sound.frames.size(); ++n) {
    const double t = static_cast<double>(n) / r.rate;
    const double level = t < r.attack ? t / r.attack : std::exp(-(t - r.attack) / r.decay);
    sound.frames[n] = static_cast<float>(low.Process(high.Process(noise.Next())) * level);
  }
  FadeOut(sound);
  return sound;
}
