// A recipe for one synthesised instrument sound: its kind and parameters,
// read from `name=value` words with each kind's defaults filled in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class SynthKind {
  SAW, SQUARE, PULSE, TRIANGLE, SINE, ORGAN, BASS,  // additive, looped
  FM,                                               // two-operator FM, looped
  KICK, SNARE, HAT, NOISE                           // one-shot percussion
};

struct SynthRecipe {
  SynthKind kind = SynthKind::SINE;
  int root = 49;            // XM note the sound is made for (C-4)
  double rate = 22050;      // rendering rate in Hz at the root note
  int bits = 16;            // 8 or 16
  int seed = 1;             // noise and phase seed

  // Additive tones.
  std::vector<double> partials;  // organ: amplitude of partial 1, 2, ...
  double width = 0.5;       // pulse duty
  double pwm = 0;           // pulse width swing, one sweep per loop
  double bandwidth = 9000;  // highest partial at the root note, Hz
  double cutoff = 0;        // low-pass corner, Hz (0: none)
  double resonance = 0.7;   // low-pass Q
  double sweep = 0;         // low-pass corner at the start, falling to cutoff (0: none)
  double time = 0.1;        // seconds of the start: filter sweep, FM index fall
  int voices = 1;           // detuned copies, each a whole number of cycles apart per loop
  double loop = 1;          // loop length in seconds when voices or pwm move the sound
  int cycles = 1;           // loop length in cycles of the root note otherwise

  // FM: carrier and modulator as multiples of the root frequency.
  double carrier = 1;
  double ratio = 1;
  double index = 1;         // modulation index after the start
  double peak = 4;          // modulation index at the start

  // Percussion.
  double length = 0.4;      // seconds
  double decay = 0.2;       // seconds to fall to 1/e
  double start = 160;       // kick: pitch at the start, Hz
  double end = 45;          // kick: pitch it falls to, Hz
  double fall = 0.04;       // kick: pitch fall time, seconds
  double click = 0.2;       // kick: click level 0..1
  double drive = 1;         // kick: soft saturation
  double tone = 190;        // snare: body pitch, Hz
  double noise = 0.7;       // snare: noise share 0..1
  double color = 3000;      // snare: noise band centre, Hz
  double metal = 0.4;       // hat: metallic share 0..1
  double highpass = 0;      // hat, noise: high-pass corner, Hz
  double attack = 0;        // noise: rise time, seconds
};

// One `name=value` word of a recipe.
using SynthParam = std::pair<std::string, std::string>;

// Fills `recipe` with the defaults of the kind named `kind` and then the
// given parameters. Returns an empty string, or the first problem found.
std::string ParseSynthRecipe(std::string_view kind, const std::vector<SynthParam>& params, SynthRecipe& recipe);

// Reads a note name such as "c4", "f#3" or "bb2" (C-0..B-7). Returns the XM
// note number 1..96, or 0 when the text is not a note.
int ParseNoteName(std::string_view text);
