// Small XM modules made in memory for tests and benchmarks: one synthesised
// looping instrument and a few patterns of notes.
#pragma once

#include <cstdint>
#include <vector>

struct XmMakerOptions {
  int channels = 4;
  int patterns = 2;
  int rows = 16;
  int tempo = 3;  // ticks per row
  int bpm = 125;
  std::vector<int> orders;  // empty: each pattern once, in turn
  int restart = 0;
  uint16_t version = 0x0104;
  int noteEvery = 2;  // rows between the notes on each channel
  int samplePanning = 128;  // 0 left, 255 right
  // Bytes of a silent first instrument's sample, stored before the one that
  // plays (0: none); makes large modules whose sound lies at their end.
  int32_t paddingSampleBytes = 0;
};

std::vector<uint8_t> MakeXm(const XmMakerOptions& options = {});

// Seconds that one pass of the song made with `options` lasts.
double XmSongSeconds(const XmMakerOptions& options);
