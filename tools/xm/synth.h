// The instrument synthesiser: renders a recipe into a sound and turns that
// sound into an XM sample tuned so that its root note plays in pitch.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "xm/synth_recipe.h"
#include "xm/xm_module.h"

// A rendered sound. Played at `rate` frames per second it sounds at the
// pitch of note `root`. A loop, when loopLength is not 0, runs to the end.
struct SynthSound {
  std::vector<float> frames;
  double rate = 22050;
  int root = XM_NOTE_C4;
  std::size_t loopStart = 0;
  std::size_t loopLength = 0;
};

// Frequency in Hz of an XM note (1 = C-0; A-4 = 58 is 440 Hz).
double NoteFrequency(int note);

SynthSound Synthesize(const SynthRecipe& recipe);

// What Synthesize will make of a recipe, known before anything is rendered:
// the frames of the sound and about how many sine terms each one sums, so
// that a caller can bound the memory and the time that a tune asks for.
struct SynthCost {
  std::size_t frames = 0;
  std::size_t termsPerFrame = 0;
};
SynthCost SynthCostOf(const SynthRecipe& recipe);

// Scales the sound to just under full scale, stores it in 8 or 16 bits and
// sets relative note and finetune from its rate and root note.
XmSample MakeXmSample(const SynthSound& sound, int bits, const std::string& name);

// The renderers behind Synthesize, one per family of sounds.
SynthSound RenderTone(const SynthRecipe& recipe);
SynthSound RenderFm(const SynthRecipe& recipe);
SynthSound RenderKick(const SynthRecipe& recipe);
SynthSound RenderSnare(const SynthRecipe& recipe);
SynthSound RenderHat(const SynthRecipe& recipe);
SynthSound RenderNoise(const SynthRecipe& recipe);
// Their costs, from the same layouts.
SynthCost ToneCost(const SynthRecipe& recipe);
SynthCost FmCost(const SynthRecipe& recipe);
SynthCost OneShotCost(const SynthRecipe& recipe);
