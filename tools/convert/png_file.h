// PNG files as 8-bit RGBA pictures (libpng's simplified interface, which
// takes every PNG colour type and bit depth).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;      // the file carried an alpha channel or tRNS
  std::vector<uint8_t> rgba;  // width * height * 4, row by row from the top

  uint8_t* At(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Reads the PNG file at `path`. Throws CToolError for files that are not
// PNGs, damaged ones and pictures larger than 65535 pixels a side.
RgbaImage ReadPng(const std::string& path);

// The same from bytes in memory; `name` is used in messages.
RgbaImage ReadPngBytes(const std::vector<uint8_t>& bytes, const std::string& name);

// Whether `bytes` begin with the PNG signature.
bool IsPng(const std::vector<uint8_t>& bytes);

// Writes `image` as an 8-bit RGBA PNG (RGB when it has no alpha).
void WritePng(const std::string& path, const RgbaImage& image);
