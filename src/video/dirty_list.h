// The areas of the screen that the next frame must redraw: up to 16
// rectangles, or the whole screen once they are too many or cover too much.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "video/rect.h"

class CDirtyList {
 public:
  static constexpr int MAX_RECTS = 16;

  // Records that `rect` must be redrawn: clipped to `bounds`, folded with the
  // listed rectangles that contain it or that it contains.
  void Add(const Rect& rect);
  // Cuts `rect` into its parts inside the dirty areas; returns how many
  // (0 to 16), with `out` pointing at the first of them in `clipped`. Valid
  // until the next Clip.
  int Clip(const Rect& rect, const Rect*& out);

  std::array<Rect, MAX_RECTS> rects{};
  std::array<Rect, MAX_RECTS> clipped{};
  int count = -1;            // 0 to 16; -1: the whole screen
  int area = 0;              // sum of the listed rectangles' areas
  int areaLimit = INT_MAX;   // past this the whole screen is taken instead
  Rect bounds{0, 0, INT_MAX, INT_MAX};  // the screen
};
