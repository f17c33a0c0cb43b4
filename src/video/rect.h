// Screen rectangles and points. A rectangle's four edges are all inclusive;
// it is empty when right < left or bottom < top.
#pragma once

#include <algorithm>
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

// Inline: the display list and the composition call these on every frame.

// Pixels covered: (right - left + 1) x (bottom - top + 1), counted in 64 bits
// so that rectangles spanning far-apart places cannot overflow.
inline int64_t RectArea(const Rect& r) {
  return (int64_t(r.right) - r.left + 1) * (int64_t(r.bottom) - r.top + 1);
}

// 1 when inner lies wholly inside outer (equal rectangles contain each other).
inline int RectContains(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                 inner.bottom <= outer.bottom
             ? 1
             : 0;
}

// out = the overlap of a and b; 1 when it is not empty. out is written either way.
inline int RectIntersect(const Rect& a, const Rect& b, Rect& out) {
  out.left = std::max(a.left, b.left);
  out.top = std::max(a.top, b.top);
  out.right = std::min(a.right, b.right);
  out.bottom = std::min(a.bottom, b.bottom);
  return out.right >= out.left && out.bottom >= out.top ? 1 : 0;
}
