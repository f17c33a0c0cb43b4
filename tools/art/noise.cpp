/*
 * A small generator adds a fixed step to its state on each call and mixes the sum into its output.
 * Noise2 hashes the four integer lattice corners around a point and blends their values. Fbm sums
 * several Noise2 octaves at rising frequency.
 */
#include "art/noise.h"

#include <cmath>

uint64_t CRandom::Next() {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The top 24 bits divided by 2^24 give [0, 1). The largest result is (2^24−1)/2^24, which is just
// below 1.
float CRandom::Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ULL << 24); }

namespace {

float Lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
               seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  // The low 24 bits are divided by the same maximum, so both 0 and 1 can come out.
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// The curve 3t²−2t³ has zero slope at 0 and 1, so the blend shows no crease at cell edges.
float Smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

float Noise2(float x, float y, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  const float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  const float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  // This interpolates along x on rows iy and iy+1, then between those two results along y.
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Each octave halves the weight, scales the coordinates by 2.03 and offsets the seed by 101.
// Dividing by the summed weights keeps the result in [0, 1]; five octaves give weights totalling
// 0.96875.
float Fbm(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise2(x, y, seed + static_cast<uint32_t>(i) * 101u) * amp;
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}
