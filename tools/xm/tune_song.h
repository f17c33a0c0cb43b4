// A tune description as read from its text: song settings, instrument
// recipes and patterns already laid out in cells. The compiler turns it
// into an XM module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xm/synth_recipe.h"
#include "xm/xm_module.h"

struct TuneInstrument {
  std::string name;
  int line = 0;             // where the instrument is described
  SynthRecipe recipe;
  int volume = 64;          // sample volume 0..64
  int pan = 128;            // 0 left .. 255 right
  int fadeout = 0;          // 0..4095
  XmEnvelope envelope;      // volume envelope
  XmVibrato vibrato;
};

struct TuneSong {
  std::string title;
  int speed = 6;            // ticks per row
  int bpm = 125;
  int channels = 8;
  int rows = 64;            // rows of a pattern that names no count
  std::vector<TuneInstrument> instruments;
  std::vector<std::string> patternNames;
  std::vector<XmPattern> patterns;
  std::vector<std::uint8_t> orders;
  int restart = 0;          // order index the song loops back to
};
