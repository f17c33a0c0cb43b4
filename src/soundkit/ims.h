// The sound kit: its settings, its start (device detection and the set-up
// screen) and close. It plays on the audio output and shows its set-up
// screen on the terminal of the host that the current machine runs on.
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

// Starts the kit: lists the host's audio outputs (the default one is
// chosen when it opens, else the silent device, which is all there is with
// `quiet` set or no machine), shows the set-up screen when asked for and
// the host's terminal is interactive, and opens the chosen output with the
// mixer set from `settings` (which the set-up screen may change). The output
// may open in another format than the settings ask for; the kit plays in
// the one it opened. 1 when the output is ready; 0 when the user quit the
// set-up screen or the output failed to open. Starting a started kit closes
// it first.
int ImsInit(ImsSettings& settings);
// Stops the player and closes the output. Closing a closed kit does nothing.
void ImsClose();

// The device the kit plays on: "quiet" for the silent device, the output's
// name otherwise; empty while the kit is not started.
const char* ImsDeviceName();
