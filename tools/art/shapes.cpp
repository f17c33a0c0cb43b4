/*
 * Turns geometry into anti-aliased coverage masks and paints effects with them. Round shapes go
 * through FromDistance, which evaluates a signed distance at each pixel centre and maps it to
 * coverage, so the edge fades over one pixel. Rectangles use exact area overlap, and polygons use
 * scanline winding with vertical subsamples. DropShadow and Glow blur a mask and fill with it,
 * while Bevel shades pixels straight onto the canvas from SdRoundBox's gradient.
 */
#include "art/shapes.h"

#include <algorithm>
#include <cmath>

namespace {

// A mask over the pixels of [x0, x1) x [y0, y1) (grown by a pixel for the
// anti-aliased edge) whose coverage comes from a signed distance.
template <typename Sd>
CMask FromDistance(float x0, float y0, float x1, float y1, Sd sd) {
  // The bounds grow by one pixel each way so that pixels whose centres lie just outside the shape,
  // less than half a pixel away, still get their partial coverage.
  const int ix0 = static_cast<int>(std::floor(x0)) - 1;
  const int iy0 = static_cast<int>(std::floor(y0)) - 1;
  const int ix1 = static_cast<int>(std::ceil(x1)) + 1;
  const int iy1 = static_cast<int>(std::ceil(y1)) + 1;
  CMask m(ix0, iy0, ix1 - ix0, iy1 - iy0);
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      const float d = sd(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      // Coverage is 0.5 − d clamped: a centre 0.5 inside gets 1, one on the edge gets 0.5, and one
      // 0.5 outside gets 0.
      m.Ref(x, y) = Clamp01(0.5f - d);
    }
  return m;
}

float SdSegment(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  // t is the projection of p onto the segment as a fraction of its length, clamped so that points
  // past an end measure to that end; a zero-length segment measures to a.
  float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
  t = Clamp01(t);
  const float qx = ax + dx * t - px, qy = ay + dy * t - py;
  return std::sqrt(qx * qx + qy * qy);
}

}  // namespace

float SdRoundBox(float x, float y, const Box& b, float radius) {
  const float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
  const float hx = b.Width() * 0.5f, hy = b.Height() * 0.5f;
  // The radius is capped at half the smaller side so that corners cannot overlap; for a 10×4 box,
  // a radius of 5 becomes 2.
  const float r = std::min({radius, hx, hy});
  const float qx = std::abs(x - cx) - hx + r;
  const float qy = std::abs(y - cy) - hy + r;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  // The first term is the distance beyond the inner box's corner, and the second is the negative
  // depth inside. A 10×10 box with no radius gives q = (−5, −5) and −5 at its centre, and 0 on its
  // edges.
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

CMask RectMask(const Box& b) {
  // Exact area coverage, so that half-pixel edges come out as half-tones.
  const int ix0 = static_cast<int>(std::floor(b.x0));
  const int iy0 = static_cast<int>(std::floor(b.y0));
  const int ix1 = static_cast<int>(std::ceil(b.x1));
  const int iy1 = static_cast<int>(std::ceil(b.y1));
  CMask m(ix0, iy0, ix1 - ix0, iy1 - iy0);
  for (int y = iy0; y < iy1; ++y) {
    // cy is the share of row y that the box covers; with y0 = 10.5, row 10 gets 0.5, and rows
    // wholly inside get 1.
    const float cy = std::min(b.y1, static_cast<float>(y + 1)) - std::max(b.y0, static_cast<float>(y));
    for (int x = ix0; x < ix1; ++x) {
      const float cx =
          std::min(b.x1, static_cast<float>(x + 1)) - std::max(b.x0, static_cast<float>(x));
      m.Ref(x, y) = Clamp01(cx) * Clamp01(cy);
    }
  }
  return m;
}

CMask RoundRectMask(const Box& b, float radius) {
  if (radius <= 0) return RectMask(b);
  return FromDistance(b.x0, b.y0, b.x1, b.y1,
                      [&](float x, float y) { return SdRoundBox(x, y, b, radius); });
}

CMask RoundRectOutline(const Box& b, float radius, float w) {
  return FromDistance(b.x0, b.y0, b.x1, b.y1, [&](float x, float y) {
    const float d = SdRoundBox(x, y, b, radius);
    // max(d, −(d + w)) is the distance to the band −w ≤ d ≤ 0, so it is positive both outside the
    // box and deeper than w inside it.
    return std::max(d, -(d + w));
  });
}

CMask CircleMask(float cx, float cy, float r) {
  return FromDistance(cx - r, cy - r, cx + r, cy + r, [&](float x, float y) {
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r;
  });
}

CMask EllipseMask(float cx, float cy, float rx, float ry) {
  return FromDistance(cx - rx, cy - ry, cx + rx, cy + ry, [&](float x, float y) {
    // Distance scaled by the gradient's length: close to exact near the edge.
    const float u = (x - cx) / rx, v = (y - cy) / ry;
    const float f = std::sqrt(u * u + v * v);
    // At the centre the gradient is undefined, so the centre counts as deep inside.
    if (f <= 0) return -std::min(rx, ry);
    const float gx = u / (rx * f), gy = v / (ry * f);
    const float g = std::sqrt(gx * gx + gy * gy);
    // Dividing the implicit value f − 1 by its gradient's length approximates the true distance;
    // on a circle with rx = ry = r, this gives exactly (f − 1)·r.
    return (f - 1.0f) / std::max(g, 1e-6f);
  });
}

CMask RingMask(float cx, float cy, float r, float w) {
  const float o = r + w * 0.5f;
  return FromDistance(cx - o, cy - o, cx + o, cy + o, [&](float x, float y) {
    return std::abs(std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r) - w * 0.5f;
  });
}

CMask LineMask(float x0, float y0, float x1, float y1, float w) {
  const float h = w * 0.5f;
  return FromDistance(std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h,
                      std::max(y0, y1) + h,
                      [&](float x, float y) { return SdSegment(x, y, x0, y0, x1, y1) - h; });
}

CMask PolylineMask(const std::vector<Point2>& pts, float w, bool closed) {
  if (pts.empty()) return CMask();
  float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (const Point2& p : pts) {
    x0 = std::min(x0, p.x); y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x); y1 = std::max(y1, p.y);
  }
  const float h = w * 0.5f;
  const size_t n = pts.size();
  // A closed polyline adds the segment from the last point back to the first. With a single open
  // point there are no segments, and the n == 1 case draws a dot of diameter w.
  const size_t segments = closed ? n : n - 1;
  return FromDistance(x0 - h, y0 - h, x1 + h, y1 + h, [&](float x, float y) {
    float d = 1e9f;
    if (n == 1) d = SdSegment(x, y, pts[0].x, pts[0].y, pts[0].x, pts[0].y);
    for (size_t i = 0; i < segments; ++i) {
      const Point2& a = pts[i];
      const Point2& b = pts[(i + 1) % n];
      d = std::min(d, SdSegment(x, y, a.x, a.y, b.x, b.y));
    }
    return d - h;
  });
}

CMask PolygonMask(const std::vector<Point2>& pts) {
  if (pts.size() < 3) return CMask();
  float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (const Point2& p : pts) {
    x0 = std::min(x0, p.x); y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x); y1 = std::max(y1, p.y);
  }
  const int ix0 = static_cast<int>(std::floor(x0));
  const int iy0 = static_cast<int>(std::floor(y0));
  const int ix1 = static_cast<int>(std::ceil(x1));
  const int iy1 = static_cast<int>(std::ceil(y1));
  CMask m(ix0, iy0, ix1 - ix0, iy1 - iy0);
  constexpr int SUBSAMPLES = 8;
  struct Crossing {
    float x;
    int dir;
  };
  std::vector<Crossing> xs;
  for (int y = iy0; y < iy1; ++y)
    for (int s = 0; s < SUBSAMPLES; ++s) {
      // Each pixel row is scanned at 8 sub-row centres, y + 0.0625 first, and each scan
      // contributes an eighth of coverage.
      const float sy = static_cast<float>(y) + (static_cast<float>(s) + 0.5f) / SUBSAMPLES;
      xs.clear();
      for (size_t i = 0; i < pts.size(); ++i) {
        const Point2& a = pts[i];
        const Point2& b = pts[(i + 1) % pts.size()];
        // The half-open test counts a vertex shared by two edges once and skips horizontal edges,
        // which would otherwise divide by zero.
        if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
          const float t = (sy - a.y) / (b.y - a.y);
          // dir records whether the edge runs down or up, so that reversed or overlapping loops
          // follow the non-zero winding rule.
          xs.push_back({a.x + (b.x - a.x) * t, a.y < b.y ? 1 : -1});
        }
      }
      std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
      int winding = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        winding += xs[i].dir;
        if (winding == 0) continue;
        const float sa = xs[i].x, sb = xs[i + 1].x;
        const int pa = std::max(static_cast<int>(std::floor(sa)), ix0);
        const int pb = std::min(static_cast<int>(std::ceil(sb)), ix1);
        for (int x = pa; x < pb; ++x) {
          // The span's overlap with each pixel is exact horizontally: a span from 3.25 to 5.5
          // gives 0.75, 1 and 0.5 to pixels 3, 4 and 5, each divided by 8.
          const float cover = std::min(sb, static_cast<float>(x + 1)) - std::max(sa, static_cast<float>(x));
          if (cover > 0) m.Ref(x, y) += cover / SUBSAMPLES;
        }
      }
    }
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) m.Ref(x, y) = Clamp01(m.At(x, y));
  return m;
}

void DropShadow(CCanvas& c, const CMask& shape, int dx, int dy, float blur, RgbF color,
                float opacity) {
  c.Fill(shape.Shifted(dx, dy).Blurred(blur), color, opacity);
}

void Glow(CCanvas& c, const CMask& shape, float blur, RgbF color, float opacity) {
  c.Fill(shape.Blurred(blur), color, opacity);
}

void Bevel(CCanvas& c, const Box& b, float radius, float w, RgbF light, RgbF dark,
           float strength, bool sunken) {
  // Light falls from the top left.
  const float lx = -0.55f, ly = -0.835f;
  const int ix0 = static_cast<int>(std::floor(b.x0)), iy0 = static_cast<int>(std::floor(b.y0));
  const int ix1 = static_cast<int>(std::ceil(b.x1)), iy1 = static_cast<int>(std::ceil(b.y1));
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float d = SdRoundBox(px, py, b, radius);
      const float inside = Clamp01(0.5f - d);
      const float depth = -d;
      if (inside <= 0 || depth > w + 0.5f) continue;
      // Outward normal from the distance's gradient.
      const float e = 0.5f;
      float nx = SdRoundBox(px + e, py, b, radius) - SdRoundBox(px - e, py, b, radius);
      float ny = SdRoundBox(px, py + e, b, radius) - SdRoundBox(px, py - e, b, radius);
      const float n = std::sqrt(nx * nx + ny * ny);
      if (n <= 1e-6f) continue;
      nx /= n;
      ny /= n;
      float shade = nx * lx + ny * ly;
      if (sunken) shade = -shade;
      const float t = Clamp01(1.0f - std::max(depth, 0.0f) / w);
      // Smoothstep of t fades the effect from full at the edge to zero at depth w; with w = 4 and
      // depth 2, t = 0.5 gives a weight of 0.5.
      const float weight = t * t * (3 - 2 * t) * inside * strength;
      if (shade > 0)
        c.Blend(x, y, WithAlpha(light, Clamp01(shade * weight)));
      else
        c.Blend(x, y, WithAlpha(dark, Clamp01(-shade * weight)));
    }
}
