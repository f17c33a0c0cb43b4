// The page's canvas: 640 x 480 pixels drawn with the 2D context, only the
// rectangles that changed (putImageData), scaled by CSS in whole steps with
// pixelated rendering.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "machine/host.h"

// A rectangle of the screen, in pixels: [x, x + w) x [y, y + h).
struct WebRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

class CWebDisplay {
 public:
  bool Open(int width, int height);
  void Close();
  bool IsOpen() const { return open; }

  // Draws the rectangles `changed` of `frame` on the canvas.
  void Present(const DisplayFrame& frame, std::span<const WebRect> changed);
  // Draws what differs from the frame drawn last: bands of rows, each as one
  // rectangle from its first to its last changed column.
  void Show(const DisplayFrame& frame);

 private:
  bool open = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;    // the canvas's pixels, 4 bytes each
  std::vector<uint8_t> shown;   // the frame drawn last, as it came
  int shownPitch = 0;
  int shownBits = 0;
  std::vector<WebRect> bands;
};
