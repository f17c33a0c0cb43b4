/*
 * Out-of-line definitions of the three rectangle helpers, with the same bodies as the inline ones
 * in rect.h: a 64-bit inclusive area, containment, and an intersection that writes out even when
 * it is empty.
 */
#include "video/rect.h"

#include <algorithm>

int64_t RectArea(const Rect& r) {
  return (int64_t(r.right) - r.left + 1) * (int64_t(r.bottom) - r.top + 1);
}

int RectContains(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                 inner.bottom <= outer.bottom
             ? 1
             : 0;
}

int RectIntersect(const Rect& a, const Rect& b, Rect& out) {
  out.left = std::max(a.left, b.left);
  out.top = std::max(a.top, b.top);
  out.right = std::min(a.right, b.right);
  out.bottom = std::min(a.bottom, b.bottom);
  return out.right >= out.left && out.bottom >= out.top ? 1 : 0;
}
