// Web Audio as the sound kit's output: one audio context, opened in the
// format it really has (its own rate, two channels of 32-bit floats), pulled
// by a script processor node on the page's thread. Browsers keep a context
// suspended until the user clicks or presses a key; the page resumes it then.
#pragma once

#include <vector>

#include "machine/audio_output.h"

class CWebAudio : public CAudioOutput {
 public:
  ~CWebAudio() override { Close(); }
  std::vector<std::string> List(bool& defaultOpens) override;
  bool Open(size_t index, const AudioFormat& want, AudioFormat& have, AudioPull pull) override;
  void Close() override;
  // Suspends the page's audio context while idle.
  void SetIdle(bool idle) override;

  // Fills `frames` frames of the open format into the buffer the page reads.
  void Fill(int frames);
  float* Buffer() { return buffer.data(); }

 private:
  bool open = false;
  AudioFormat format;
  AudioPull pull;
  std::vector<float> buffer;
};
