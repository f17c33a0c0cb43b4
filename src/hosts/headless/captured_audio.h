// An audio output for tests: no device, nothing played by itself; the test
// pulls what the kit renders, in a format that the test may make the
// "device" report (an odd device played on purpose).
#pragma once

#include <optional>

#include "machine/audio_output.h"

class CCapturedAudio : public CAudioOutput {
 public:
  std::vector<std::string> List(bool& defaultOpens) override;
  // Opens in `reports` when set, else in the format asked for.
  bool Open(size_t index, const AudioFormat& want, AudioFormat& have, AudioPull pull) override;
  void Close() override;
  void SetIdle(bool idle) override { this->idle = idle; }

  // Pulls `out.size()` bytes from the kit as a device would; false (and the
  // bytes untouched) while nothing is open.
  bool Pull(std::span<uint8_t> out);
  // Pulls `bytes` bytes: empty while nothing is open.
  std::vector<uint8_t> Pull(size_t bytes);

  // Settings of the pretended device.
  std::vector<std::string> outputs{"headless output"};  // none: no audio driver
  bool defaultOpens = true;
  bool opens = true;
  std::optional<AudioFormat> reports;

  // What the kit did.
  bool open = false;
  size_t openedIndex = 0;
  AudioFormat asked;
  AudioFormat format;  // as opened
  bool idle = false;   // as last told: nothing but silence to play

 private:
  AudioPull pull;
};
