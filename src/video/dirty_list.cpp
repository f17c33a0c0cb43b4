/*
 * Keeps the dirty area as rectangles of which none contains another, and switches to the whole
 * screen (count -1) once a seventeenth would be needed or the summed area would pass areaLimit;
 * while count is -1, Add changes nothing.
 */
#include "video/dirty_list.h"

void CDirtyList::Add(const Rect& rect) {
  if (count < 0) return;
  Rect c;
  if (!RectIntersect(rect, bounds, c)) return;
  int i = 0;
  while (i < count) {
    if (RectContains(rects[i], c)) return;
    if (RectContains(c, rects[i])) {
      // The new rectangle covers this one: drop it, fill its place from the end.
      area -= int(RectArea(rects[i]));
      --count;
      rects[i] = rects[count];
      continue;
    }
    ++i;
  }
  if (count == MAX_RECTS) {
    count = -1;
    return;
  }
  int64_t total = int64_t(area) + RectArea(c);
  if (total > areaLimit) {
    count = -1;
    return;
  }
  area = int(total);
  rects[count++] = c;
}

int CDirtyList::Clip(const Rect& rect, const Rect*& out) {
  int n = 0;
  for (int j = 0; j < count; ++j) {
    if (RectIntersect(rect, rects[j], clipped[n])) ++n;
  }
  if (n > 0) {
    out = clipped.data();
    return n;
  }
  // Whole screen dirty: the part of rect on the screen is its one piece.
  if (count == -1 && RectIntersect(rect, bounds, clipped[0])) {
    out = clipped.data();
    return 1;
  }
  return 0;
}
