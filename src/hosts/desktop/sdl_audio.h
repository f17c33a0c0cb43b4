// The audio output through SDL: its driver's default output and devices,
// opened in whatever format the device takes, pulling on SDL's audio thread.
#pragma once

#include <cstdint>

#include "machine/audio_output.h"

class CSdlAudio : public CAudioOutput {
 public:
  CSdlAudio() = default;
  ~CSdlAudio() override;
  CSdlAudio(const CSdlAudio&) = delete;
  CSdlAudio& operator=(const CSdlAudio&) = delete;

  // The default output is listed as "default output". SDL runs its drivers
  // that play to nobody (into a file, or nowhere) only when SDL_AUDIODRIVER
  // names them; asked for so, they are the output.
  std::vector<std::string> List(bool& defaultOpens) override;
  bool Open(size_t index, const AudioFormat& want, AudioFormat& have, AudioPull pull) override;
  void Close() override;

 private:
  static void Fill(void* self, uint8_t* stream, int len);
  bool StartDriver();

  bool driverStarted = false;  // SDL's audio subsystem, by this output
  uint32_t device = 0;
  AudioFormat format;
  AudioPull pull;
  std::vector<std::string> names;  // as last listed, the default output first
};
