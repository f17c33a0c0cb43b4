// The page's canvas: 640 x 480 pixels drawn with the 2D context, only the
// rectangles that changed (putImageData), scaled by CSS in whole steps with
// pixelated rendering.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "machine/host.h"
#include "hosts/pixel_rows.h"

class CWebDisplay {
 public:
  bool Open(int width, int height);
  void Close();
  bool IsOpen() const { return open; }

  // Draws the areas `changed` of `frame` on the canvas.
  void Present(const DisplayFrame& frame, std::span<const DisplayRect> changed);

 private:
  bool open = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;    // the canvas's pixels, 4 bytes each
  CPixelRows rows;              // frame rows into canvas pixels
};
