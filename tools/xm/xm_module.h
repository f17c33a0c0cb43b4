// The song structure that the XM writer turns into bytes: an Extended
// Module (version 1.04) held in memory, one record per part of the file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int XM_MAX_CHANNELS = 32;
inline constexpr int XM_MAX_PATTERNS = 256;
inline constexpr int XM_MAX_ROWS = 256;
inline constexpr int XM_MAX_ORDERS = 256;
inline constexpr int XM_MAX_INSTRUMENTS = 128;
inline constexpr int XM_MAX_SAMPLES = 16;      // per instrument
inline constexpr int XM_MAX_ENVELOPE_POINTS = 12;
inline constexpr int XM_NOTES = 96;            // C-0 .. B-7

// Note column: 0 is empty, 1..96 are C-0..B-7, 97 releases the key.
inline constexpr std::uint8_t XM_NOTE_NONE = 0;
inline constexpr std::uint8_t XM_NOTE_C4 = 49;
inline constexpr std::uint8_t XM_NOTE_OFF = 97;

// One cell of a pattern, as the tracker shows it: note, instrument
// (1-based, 0 = none), volume column (0 = none, 0x10..0x50 sets volume
// 0..64, higher values are the column's own effects), effect and parameter.
struct XmCell {
  std::uint8_t note = 0;
  std::uint8_t instrument = 0;
  std::uint8_t volume = 0;
  std::uint8_t effect = 0;
  std::uint8_t param = 0;

  bool operator==(const XmCell&) const = default;
};

// A pattern: rows x channels cells, row by row.
struct XmPattern {
  int rows = 64;
  std::vector<XmCell> cells;

  XmPattern() = default;
  XmPattern(int rowCount, int channels)
      : rows(rowCount), cells(static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(channels)) {}
  XmCell& At(int row, int channel, int channels) {
    return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
  }
  const XmCell& At(int row, int channel, int channels) const {
    return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
  }
};

struct XmEnvelopePoint {
  std::uint16_t tick = 0;   // position in ticks; the first point is at 0
  std::uint8_t value = 0;   // 0..64
};

// An instrument envelope. Unused when it has no points. Sustain and loop
// name point indices, -1 for none.
struct XmEnvelope {
  std::vector<XmEnvelopePoint> points;
  int sustain = -1;
  int loopStart = -1;
  int loopEnd = -1;
};

enum XmLoop : std::uint8_t { XM_LOOP_NONE = 0, XM_LOOP_FORWARD = 1, XM_LOOP_PINGPONG = 2 };

// One sample. Data is kept as signed 16-bit values; an 8-bit sample keeps
// its values in -128..127. Loop start and length count sample frames.
struct XmSample {
  std::string name;
  std::vector<std::int16_t> data;
  bool sixteenBit = true;
  XmLoop loop = XM_LOOP_NONE;
  std::uint32_t loopStart = 0;
  std::uint32_t loopLength = 0;
  std::uint8_t volume = 64;       // 0..64
  std::int8_t finetune = 0;       // 1/128 semitone
  std::uint8_t panning = 128;     // 0 left .. 255 right
  std::int8_t relativeNote = 0;   // semitones; 0 plays C-4 at 8363 Hz
};

enum XmVibratoWave : std::uint8_t {
  XM_VIBRATO_SINE = 0, XM_VIBRATO_SQUARE = 1, XM_VIBRATO_RAMP_DOWN = 2, XM_VIBRATO_RAMP_UP = 3
};

// Automatic vibrato of an instrument.
struct XmVibrato {
  XmVibratoWave wave = XM_VIBRATO_SINE;
  std::uint8_t sweep = 0;
  std::uint8_t depth = 0;   // 0..15
  std::uint8_t rate = 0;    // 0..63
};

struct XmInstrument {
  std::string name;
  std::vector<XmSample> samples;
  std::array<std::uint8_t, XM_NOTES> keymap{};  // sample index per note
  XmEnvelope volumeEnvelope;
  XmEnvelope panningEnvelope;
  XmVibrato vibrato;
  std::uint16_t fadeout = 0;  // 0..0xFFF
};

struct XmModuleData {
  std::string name;                     // at most 20 characters are stored
  std::string tracker = "Vetra tune";   // at most 20 characters are stored
  int channels = 8;
  int speed = 6;                        // ticks per row
  int bpm = 125;
  bool linearFrequencies = true;
  std::vector<std::uint8_t> orders;     // pattern numbers, in play order
  int restart = 0;                      // order index playback loops back to
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
};
