// PNG files in and out (libpng's simplified interface).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vetra::art {

struct PngImage {
  int width = 0;
  int height = 0;
  bool alpha = false;             // whether the file has an alpha channel
  std::vector<uint8_t> rgba;      // 4 bytes a pixel, row by row, whatever the file held
};

// Writes 8-bit RGB (3 bytes a pixel) or RGBA (4 bytes a pixel). Returns false and
// fills error when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, bool alpha,
              std::span<const uint8_t> pixels, std::string* error);

// Reads any PNG as 8-bit RGBA; nothing when the file is missing or damaged.
std::optional<PngImage> ReadPng(const std::string& path);

}  // namespace vetra::art
