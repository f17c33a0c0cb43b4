// The audio output a host gives the sound kit: the outputs there are, and
// one of them opened in whatever format the device takes, pulling what it
// plays from the kit on the output's own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Kinds of sample, as a device may take them.
inline constexpr int32_t SAMPLE_U8 = 0;
inline constexpr int32_t SAMPLE_S8 = 1;
inline constexpr int32_t SAMPLE_U16 = 2;
inline constexpr int32_t SAMPLE_S16 = 3;
inline constexpr int32_t SAMPLE_S32 = 4;
inline constexpr int32_t SAMPLE_F32 = 5;

// A format of interleaved frames: `channels` samples of one kind a frame.
struct AudioFormat {
  int32_t rate = 44100;       // frames a second
  int32_t channels = 2;       // 1 mono, 2 stereo (left, right), more: left and right first
  int32_t sample = SAMPLE_S16;
  bool bigEndian = false;     // byte order of samples wider than a byte
  int32_t frames = 4096;      // frames a pull asks for as the device opened; a pull may ask for any other number
};

// Bytes of one sample of `sample`'s kind (1, 2 or 4).
int32_t SampleBytes(int32_t sample);
// Bytes of one frame of `format`.
int32_t FrameBytes(const AudioFormat& format);

// Fills exactly the bytes of `out` with what plays next, in `format` (the
// format that the output opened). `out` need not hold whole frames.
using AudioPull = std::function<void(std::span<uint8_t> out, const AudioFormat& format)>;

class CAudioOutput {
 public:
  virtual ~CAudioOutput() = default;

  // The outputs there are, by name, the system's default output first;
  // none when there is no audio driver. `defaultOpens` says whether the
  // default output opened when tried (a driver may have no device behind it).
  virtual std::vector<std::string> List(bool& defaultOpens) = 0;
  // Opens output `index` of List, asking for `want`; `have` is the format
  // it opened in, which may differ in every field. From the start of the
  // call until Close returns, `pull` is called on the output's own thread
  // (or, on a capturing output, when its owner pulls). False when it does
  // not open.
  virtual bool Open(size_t index, const AudioFormat& want, AudioFormat& have, AudioPull pull) = 0;
  // Closes what is open and lets the audio driver go. Closing a closed
  // output does nothing.
  virtual void Close() = 0;
  // Whether nothing but silence is to be played until told otherwise: an
  // output may then stop its device instead of pulling silence, and starts
  // it again when `idle` is false. What it plays is the same either way.
  virtual void SetIdle(bool idle) { (void)idle; }
};
