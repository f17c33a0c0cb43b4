// The kit's player, shared between the program's thread and the audio
// output's: what plays and the mixer settings, under one lock.
#pragma once

#include <cstdint>
#include <libopenmpt/libopenmpt.hpp>
#include <mutex>
#include <ostream>
#include <span>
#include <vector>

#include "machine/audio_output.h"

// A decoded module: the library's own copy of everything it plays.
struct XmSong {
  XmSong(const std::vector<uint8_t>& bytes, std::ostream& log) : module(bytes, log) {}
  openmpt::module module;
};

// The mixer settings that shape what is played.
struct MixSettings {
  bool interpolation = true;
  int amplify = 100;  // percent
  int panning = 100;  // percent, negative swaps the sides
};

class Player {
 public:
  void SetMix(const MixSettings& settings);

  // Plays `song` from its beginning in place of what played.
  void Play(XmSong* song);
  void Stop();
  // Stops only when `song` is what plays.
  void StopIf(const XmSong* song);
  bool IsPlaying(const XmSong* song);
  // Whether any song plays.
  bool Playing();
  void SetLoop(bool loop);

  // Fills exactly the bytes of `out` in `format`, whatever it is: whole
  // frames of what plays (silence when nothing does), then silence for a
  // part frame at the end. Mono takes the library's mono mix; more than
  // two channels get left and right first and silence on the others.
  // Called on the audio output's thread; allocates nothing.
  void Render(std::span<uint8_t> out, const AudioFormat& format);

 private:
  void ApplySettings();
  int32_t Mix(int16_t* buffer, int32_t frames, int channels, int32_t rate);

  std::mutex lock;
  MixSettings mix;
  XmSong* song = nullptr;
  bool loop = false;
  std::vector<int16_t> scratch;
};

Player& ThePlayer();
