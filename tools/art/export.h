// Turns a canvas into the bytes of a picture file whose colours are exactly those
// a 16-bit 5:6:5 screen shows, so that the magazine build's conversion keeps them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "art/canvas.h"

struct ExportOptions {
  // RGBA with alpha 0 or 255; otherwise RGB (an opaque picture).
  bool alpha = false;
  // Ordered dithering between the two nearest 5:6:5 levels: smooth gradients
  // without bands. Colours that are 5:6:5 levels already stay flat.
  bool dither = true;
  // Pixels at least this opaque are kept; the rest become transparent.
  float threshold = 0.5f;
  // Kept pixels that are partly transparent are blended over this colour (the
  // background the picture will stand on); without one their colour is kept as is.
  std::optional<RgbF> matte;
  // Screen position of the picture's top-left pixel: pictures cut from a larger
  // one keep its dither pattern, so that they line up with it without a seam.
  int originX = 0, originY = 0;
};

// 8-bit RGB or RGBA bytes, row by row. No kept pixel comes out as 5:6:5 value 0,
// which the reader treats as see-through: pure black becomes the nearest dark green.
std::vector<uint8_t> ExportPixels(const CCanvas& c, const ExportOptions& options);

// Writes the canvas as a PNG file (RGBA when options.alpha, else RGB) through
// the converters' PNG writer. CToolError naming the file on failure.
void SavePicture(const CCanvas& c, const ExportOptions& options, const std::string& path);

// The 5:6:5 value of a colour (nearest level per channel).
uint16_t To565(RgbF c);
