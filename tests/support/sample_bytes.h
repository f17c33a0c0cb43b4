// Made-up contents for fixtures and benchmarks, the same for the same seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Text-like bytes that LZO1X packs well: words from a small set.
std::vector<uint8_t> TextBytes(size_t count, uint32_t seed = 1);
// Bytes that no compressor packs.
std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed = 1);
// The pixels of a 5:6:5 picture, little-endian, row by row: soft colour
// gradients with a little noise in the low bits, as a scanned or rendered
// picture has.
std::vector<uint8_t> PictureBytes(int width, int height, uint32_t seed = 1);
