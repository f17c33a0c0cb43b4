#include "convert/box_glyphs.h"

#include <algorithm>

namespace {

// Line weights of the four arms: 0 none, 1 single, 2 double.
struct Arms {
  char32_t ch;
  int up, down, left, right;
};

constexpr Arms BOXES[] = {
    {0x2500, 0, 0, 1, 1}, {0x2502, 1, 1, 0, 0}, {0x250C, 0, 1, 0, 1}, {0x2510, 0, 1, 1, 0},
    {0x2514, 1, 0, 0, 1}, {0x2518, 1, 0, 1, 0}, {0x251C, 1, 1, 0, 1}, {0x2524, 1, 1, 1, 0},
    {0x252C, 0, 1, 1, 1}, {0x2534, 1, 0, 1, 1}, {0x253C, 1, 1, 1, 1}, {0x2550, 0, 0, 2, 2},
    {0x2551, 2, 2, 0, 0}, {0x2552, 0, 1, 0, 2}, {0x2553, 0, 2, 0, 1}, {0x2554, 0, 2, 0, 2},
    {0x2555, 0, 1, 2, 0}, {0x2556, 0, 2, 1, 0}, {0x2557, 0, 2, 2, 0}, {0x2558, 1, 0, 0, 2},
    {0x2559, 2, 0, 0, 1}, {0x255A, 2, 0, 0, 2}, {0x255B, 1, 0, 2, 0}, {0x255C, 2, 0, 1, 0},
    {0x255D, 2, 0, 2, 0}, {0x255E, 1, 1, 0, 2}, {0x255F, 2, 2, 0, 1}, {0x2560, 2, 2, 0, 2},
    {0x2561, 1, 1, 2, 0}, {0x2562, 2, 2, 1, 0}, {0x2563, 2, 2, 2, 0}, {0x2564, 0, 1, 2, 2},
    {0x2565, 0, 2, 1, 1}, {0x2566, 0, 2, 2, 2}, {0x2567, 1, 0, 2, 2}, {0x2568, 2, 0, 1, 1},
    {0x2569, 2, 0, 2, 2}, {0x256A, 1, 1, 2, 2}, {0x256B, 2, 2, 1, 1}, {0x256C, 2, 2, 2, 2},
};

int Half(int weight) { return weight == 2 ? 1 : 0; }

// How far past the centre a stroke of an arm reaches, towards the far side.
// `offset` is the stroke's distance from the arm's middle (-1 and +1 for the
// two lines of a double arm, 0 for a single one); `before` and `after` are
// the crossing arms on the side of negative and positive offsets, and
// `opposite` the arm that continues this one beyond the centre.
int Reach(int offset, int before, int after, int opposite) {
  if (offset == 0) {
    if (before && after) return opposite ? 0 : -Half(std::max(before, after));
    if (before || after) return Half(std::max(before, after));
    return 0;
  }
  const int side = offset < 0 ? before : after;
  const int other = offset < 0 ? after : before;
  if (side) return -Half(side);
  if (other) return Half(other);
  return 0;
}

void DrawLines(const Arms& arms, int width, GlyphShape& shape) {
  const int cx = (width - 1) / 2;
  const int cy = (GLYPH_HEIGHT - 1) / 2;
  auto set = [&](int x, int y) {
    if (x >= 0 && x < width && y >= 0 && y < GLYPH_HEIGHT) shape.At(x, y) = 255;
  };
  auto offsets = [](int weight, int* out) {
    if (weight == 1) return out[0] = 0, 1;
    if (weight == 2) return out[0] = -1, out[1] = 1, 2;
    return 0;
  };
  int o[2];
  // Horizontal arms: strokes on rows cy + offset; crossing arms up (before)
  // and down (after).
  for (int k = 0, n = offsets(arms.left, o); k < n; ++k) {
    const int end = cx + Reach(o[k], arms.up, arms.down, arms.right);
    for (int x = 0; x <= end; ++x) set(x, cy + o[k]);
  }
  for (int k = 0, n = offsets(arms.right, o); k < n; ++k) {
    const int start = cx - Reach(o[k], arms.up, arms.down, arms.left);
    for (int x = start; x < width; ++x) set(x, cy + o[k]);
  }
  // Vertical arms: strokes on columns cx + offset; crossing arms left and
  // right.
  for (int k = 0, n = offsets(arms.up, o); k < n; ++k) {
    const int end = cy + Reach(o[k], arms.left, arms.right, arms.down);
    for (int y = 0; y <= end; ++y) set(cx + o[k], y);
  }
  for (int k = 0, n = offsets(arms.down, o); k < n; ++k) {
    const int start = cy - Reach(o[k], arms.left, arms.right, arms.up);
    for (int y = start; y < GLYPH_HEIGHT; ++y) set(cx + o[k], y);
  }
}

}  // namespace

bool DrawBoxGlyph(char32_t ch, int width, GlyphShape& shape) {
  width = std::clamp(width, 1, GLYPH_WIDTH);
  shape.coverage.fill(0);
  for (const Arms& arms : BOXES) {
    if (arms.ch == ch) {
      DrawLines(arms, width, shape);
      return true;
    }
  }
  // Blocks: halves split the 13 rows 7 above and 6 below; shades are the
  // PC's dot patterns of a quarter, a half and three quarters.
  const int halfRows = (GLYPH_HEIGHT + 1) / 2;
  for (int y = 0; y < GLYPH_HEIGHT; ++y) {
    for (int x = 0; x < width; ++x) {
      bool ink;
      switch (ch) {
        case 0x2580: ink = y < halfRows; break;
        case 0x2584: ink = y >= halfRows; break;
        case 0x2588: ink = true; break;
        case 0x258C: ink = x < (width + 1) / 2; break;
        case 0x2590: ink = x >= (width + 1) / 2; break;
        case 0x2591: ink = (y % 2 == 0) ? x % 4 == 2 : x % 4 == 0; break;
        case 0x2592: ink = (x + y) % 2 == 0; break;
        case 0x2593: ink = !((y % 2 == 0) ? x % 4 == 2 : x % 4 == 0); break;
        default: return false;
      }
      if (ink) shape.At(x, y) = 255;
    }
  }
  return true;
}
