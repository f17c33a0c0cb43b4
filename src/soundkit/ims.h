// The sound kit: its settings, its start (device detection and the set-up
// screen) and close, and the output that tests and benchmarks pull from.
#pragma once

#include <cstdint>

// The record the kit is started with: 13 fields in this order.
struct ImsSettings {
  int32_t quiet;          // non-zero: no detection, no set-up screen, the silent device
  int32_t showSetup;      // non-zero: the set-up screen at start (when 0: only with IMSSETUP set)
  int32_t rate;           // output rate in Hz
  int32_t sixteenBit;     // 16-bit output, else 8-bit
  int32_t stereo;         // stereo output, else mono
  int32_t interpolation;  // interpolating mixer
  int32_t amplify;        // gain in percent, 100 normal (0 to 800)
  int32_t panning;        // stereo separation in percent: 100 normal, 0 mono, negative swaps sides
  int32_t reverb;         // percent; not available on this output
  int32_t chorus;         // percent; not available on this output
  int32_t surround;       // on/off; not available on this output
  int32_t bufferLength;   // output buffer in 1/65536 s (8192 is 125 ms)
  int32_t bufferReserve;  // taken off the buffer length
};

inline constexpr int32_t IMS_MIN_RATE = 11025;
inline constexpr int32_t IMS_MAX_RATE = 48000;
inline constexpr int32_t IMS_MAX_AMPLIFY = 800;

// The kit's defaults: quiet 0, show setup 1, 44100 Hz, 16 bit, stereo,
// interpolation, amplify 100, panning 100, reverb 0, chorus 0, surround 0,
// buffer 8192, reserve 0.
void ImsFillDefaults(ImsSettings& settings);

// Starts the kit: detects the output (the default audio output, or the
// silent device when there is none or `quiet` is set), shows the set-up
// screen when asked for and standard input and output are both terminals,
// and starts the chosen device with the mixer set from `settings` (which the
// set-up screen may change). 1 when the output is ready; 0 when the user
// quit the set-up screen or the device failed to start. Starting a started
// kit closes it first. With the environment variable IMSQUIET set, the kit
// starts as if `quiet` were set (machines without sound or terminal: tests).
int ImsInit(ImsSettings& settings);
// Stops the player and shuts the output down. Closing a closed kit does nothing.
void ImsClose();

// The device the kit plays on: "quiet" for the silent device, the output's
// name otherwise; empty while the kit is not started.
const char* ImsDeviceName();

// The silent device's output, pulled by the caller: fills `bytes` bytes (a
// whole number of frames in the started format: 8 or 16 bits, mono or
// stereo, 16 bits signed in native order) with what the player produces
// next, silence when nothing plays. Answers the bytes written: 0 when the
// kit is not started or plays on a real device (which pulls by itself).
int32_t ImsRender(void* buffer, int32_t bytes);
