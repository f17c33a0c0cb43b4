// Screen rectangles and points. A rectangle's four edges are all inclusive;
// it is empty when right < left or bottom < top.
#pragma once

#include <cstdint>

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// A position in screen pixels (0, 0 at the top-left corner) or an offset.
struct Point {
  int32_t x = 0;
  int32_t y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

// Pixels covered: (right - left + 1) x (bottom - top + 1), counted in 64 bits
// so that rectangles spanning far-apart places cannot overflow.
int64_t RectArea(const Rect& r);
// 1 when inner lies wholly inside outer (equal rectangles contain each other).
int RectContains(const Rect& outer, const Rect& inner);
// out = the overlap of a and b; 1 when it is not empty. out is written either way.
int RectIntersect(const Rect& a, const Rect& b, Rect& out);
