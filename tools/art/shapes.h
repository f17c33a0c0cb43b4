// Anti-aliased shapes as coverage masks, and the effects built on them: bevels,
// soft shadows and glows. Coordinates are in pixels; pixel (x, y) spans x..x+1 and
// y..y+1, so a box from 10 to 20 covers pixels 10 to 19 exactly.
#pragma once

#include <vector>

#include "art/canvas.h"

struct Point2 {
  float x, y;
};

// A box by its edges.
struct Box {
  float x0, y0, x1, y1;
  float Width() const { return x1 - x0; }
  float Height() const { return y1 - y0; }
  Box Inset(float d) const { return Box{x0 + d, y0 + d, x1 - d, y1 - d}; }
  Box Moved(float dx, float dy) const { return Box{x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
};

// The box that covers the inclusive pixel bounds l..r, t..b.
inline Box Pixels(int l, int t, int r, int b) {
  return Box{static_cast<float>(l), static_cast<float>(t), static_cast<float>(r + 1),
             static_cast<float>(b + 1)};
}

// Signed distance to a rounded box (negative inside).
float SdRoundBox(float x, float y, const Box& b, float radius);

CMask RectMask(const Box& b);
CMask RoundRectMask(const Box& b, float radius);
// The band of width w just inside a rounded box's edge.
CMask RoundRectOutline(const Box& b, float radius, float w);
CMask CircleMask(float cx, float cy, float r);
CMask EllipseMask(float cx, float cy, float rx, float ry);
CMask RingMask(float cx, float cy, float r, float w);
// A stroke with round ends.
CMask LineMask(float x0, float y0, float x1, float y1, float w);
CMask PolylineMask(const std::vector<Point2>& pts, float w, bool closed = false);
// A filled polygon (non-zero winding), 8 samples down each pixel, exact across.
CMask PolygonMask(const std::vector<Point2>& pts);

// A soft shadow of a shape, offset by (dx, dy).
void DropShadow(CCanvas& c, const CMask& shape, int dx, int dy, float blur, RgbF color,
                float opacity);
// A soft halo around a shape.
void Glow(CCanvas& c, const CMask& shape, float blur, RgbF color, float opacity);
// Lights the rim of a rounded box as if lit from the top left: the band of width
// w inside its edge turns towards light on the top and left sides and towards dark
// on the bottom and right ones. sunken swaps the two.
void Bevel(CCanvas& c, const Box& b, float radius, float w, RgbF light, RgbF dark,
           float strength, bool sunken = false);
