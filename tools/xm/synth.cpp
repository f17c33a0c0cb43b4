/*
 * The synthesiser's entry points: Synthesize and SynthCostOf pick a renderer or cost by recipe
 * kind, with any unlisted kind going to the tone ones. MakeXmSample then scales a rendered sound
 * to 97% of full scale, quantises it, keeps its loop only when it fits inside the frames, and
 * tunes it.
 */
#include "xm/synth.h"

#include <algorithm>
#include <cmath>

// Each note step is a semitone from A-4 = 58, so 70 gives 880 Hz.
double NoteFrequency(int note) { return 440.0 * std::pow(2.0, (note - 58) / 12.0); }

SynthSound Synthesize(const SynthRecipe& recipe) {
  switch (recipe.kind) {
    case SynthKind::FM:
      return RenderFm(recipe);
    case SynthKind::KICK:
      return RenderKick(recipe);
    case SynthKind::SNARE:
      return RenderSnare(recipe);
    case SynthKind::HAT:
      return RenderHat(recipe);
    case SynthKind::NOISE:
      return RenderNoise(recipe);
    default:
      return RenderTone(recipe);
  }
}

SynthCost SynthCostOf(const SynthRecipe& recipe) {
  switch (recipe.kind) {
    case SynthKind::FM:
      return FmCost(recipe);
    case SynthKind::KICK:
    case SynthKind::SNARE:
    case SynthKind::HAT:
    case SynthKind::NOISE:
      return OneShotCost(recipe);
    default:
      return ToneCost(recipe);
  }
}

XmSample MakeXmSample(const SynthSound& sound, int bits, const std::string& name) {
  XmSample sample;
  sample.name = name;
  sample.sixteenBit = bits == 16;
  float peak = 0;
  for (float v : sound.frames) peak = std::max(peak, std::fabs(v));
  const double full = sample.sixteenBit ? 32767.0 : 127.0;
  // A silent sound (peak 0) gets scale 0, so every value stores as 0 rather than dividing by zero.
  const double scale = peak > 0 ? 0.97 * full / peak : 0;
  sample.data.reserve(sound.frames.size());
  for (float v : sound.frames) {
    const long q = std::lround(v * scale);
    // Clamped to -full-1..full, -128..127 for 8 bits; both widths are held as int16.
    sample.data.push_back(static_cast<std::int16_t>(std::clamp<long>(q, static_cast<long>(-full) - 1, static_cast<long>(full))));
  }
  if (sound.loopLength > 0 && sound.loopStart + sound.loopLength <= sound.frames.size()) {
    sample.loop = XM_LOOP_FORWARD;
    sample.loopStart = static_cast<std::uint32_t>(sound.loopStart);
    sample.loopLength = static_cast<std::uint32_t>(sound.loopLength);
  }
  // C-4 with relative note 0 and finetune 0 plays at 8363 Hz; shift so that
  // the root note plays at the sound's rate, in 1/128 semitones.
  const double semitones = 12.0 * std::log2(sound.rate / 8363.0) - (sound.root - XM_NOTE_C4);
  const long total = std::lround(semitones * 128.0);
  // Rounds total/128 to nearest with floor division for negatives: total 200 gives 264/128 = 2 and
  // fine -56; total -200 gives -2 and fine 56.
  long relative = (total + 64) >= 0 ? (total + 64) / 128 : -((-(total + 64) + 127) / 128);
  long fine = total - relative * 128;
  relative = std::clamp<long>(relative, -96, 95);
  fine = std::clamp<long>(fine, -128, 127);
  sample.relativeNote = static_cast<std::int8_t>(relative);
  sample.finetune = static_cast<std::int8_t>(fine);
  return sample;
}
