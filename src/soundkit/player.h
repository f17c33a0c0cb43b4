// The kit's player, shared between the program's thread and the audio
// output's: what plays, the mixer settings and the output format, all under
// one lock.
#pragma once

#include <cstdint>
#include <libopenmpt/libopenmpt.hpp>
#include <mutex>
#include <ostream>
#include <vector>

// A decoded module: the library's own copy of everything it plays.
struct XmSong {
  XmSong(const std::vector<uint8_t>& bytes, std::ostream& log) : module(bytes, log) {}
  openmpt::module module;
};

// The output format and the mixer settings that shape it.
struct MixFormat {
  int rate = 44100;
  int channels = 2;
  int bits = 16;
  bool interpolation = true;
  int amplify = 100;  // percent
  int panning = 100;  // percent, negative swaps the sides
};

class Player {
 public:
  void SetFormat(const MixFormat& format);
  MixFormat Format();
  int FrameBytes();

  // Plays `song` from its beginning in place of what played.
  void Play(XmSong* song);
  void Stop();
  // Stops only when `song` is what plays.
  void StopIf(const XmSong* song);
  bool IsPlaying(const XmSong* song);
  void SetLoop(bool loop);

  // Fills `bytes` bytes of whole frames in the output format; silence when
  // nothing plays. Called on the audio output's thread, or by the program
  // for the silent device.
  void Render(uint8_t* out, int32_t bytes);

 private:
  void ApplySettings();
  int32_t Mix(int16_t* buffer, int32_t frames);

  std::mutex lock;
  MixFormat format;
  XmSong* song = nullptr;
  bool loop = false;
  std::vector<int16_t> scratch;
};

Player& ThePlayer();
