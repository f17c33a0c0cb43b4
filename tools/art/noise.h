// Seeded randomness for the pictures: a small generator and smooth 2-D noise, both
// fixed by their seeds, so that every run draws the same pictures.
#pragma once

#include <cstdint>

class CRandom {
 public:
  explicit CRandom(uint64_t seed) : state(seed) {}
  uint64_t Next();
  // Uniform in [0, 1).
  float Unit();
  // Uniform in [lo, hi).
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

 private:
  uint64_t state;
};

// Value noise in [0, 1] with smooth steps between lattice points.
float Noise2(float x, float y, uint32_t seed);
// Several octaves of Noise2, in [0, 1].
float Fbm(float x, float y, uint32_t seed, int octaves = 5);
