/*
 * Implements the float drawing surface: coverage masks that can be moved, blurred, scaled and
 * combined, paints that map a canvas position to a straight-alpha colour, and a canvas whose
 * pixels are stored premultiplied. Fill is the main path for drawing. It clips a mask's rectangle
 * to the canvas, samples the paint at each pixel centre, scales the paint's alpha by coverage and
 * opacity, and composites the result with Blend. Draw, ClipTo, Crop and Resized work directly on
 * premultiplied pixels. Each mask keeps its own origin in canvas pixel coordinates, so callers can
 * combine and fill masks of different bounds without offset bookkeeping.
 */
#include "art/canvas.h"

#include <cmath>

// Splits the hue circle into six sectors and picks the channel order for the sector. Because h
// wraps, 1.25 acts as 0.25. Example: h 0.25, s 1, v 1 gives f 1.5, sector 1 and fr 0.5, so q is
// 0.5 and the result is (0.5, 1, 0).
RgbF Hsv(float h, float s, float v) {
  h = h - std::floor(h);
  const float f = h * 6.0f;
  // For a tiny negative h, h - floor(h) can round to 1, which makes f equal 6. The % 6 maps that
  // case back to sector 0.
  const int i = static_cast<int>(f) % 6;
  const float fr = f - std::floor(f);
  const float p = v * (1 - s), q = v * (1 - s * fr), t = v * (1 - s * (1 - fr));
  switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

// ---------------------------------------------------------------- CMask

CMask::CMask(int x0, int y0, int width, int height)
    : left(x0), top(y0), width(std::max(width, 0)), height(std::max(height, 0)),
      coverage(static_cast<size_t>(this->width) * this->height, 0.0f) {}

// Outside the rectangle this returns 0, so masks with different bounds can all be read with the
// same canvas coordinates.
float CMask::At(int x, int y) const {
  if (x < left || y < top || x >= left + width || y >= top + height) return 0.0f;
  return coverage[static_cast<size_t>(y - top) * width + (x - left)];
}

// Only the origin moves; the coverage values are copied unchanged.
CMask CMask::Shifted(int dx, int dy) const {
  CMask m = *this;
  m.left += dx;
  m.top += dy;
  return m;
}

// Factors above 1 push partial coverage towards full. For example, 0.4 times 3.5 clamps to 1,
// which is how Outline turns a blurred edge into a thick solid band.
CMask CMask::Scaled(float factor) const {
  CMask m = *this;
  for (float& v : m.coverage) v = Clamp01(v * factor);
  return m;
}

namespace {

// One box pass of half-width k along rows (step 1) or columns (step w).
void BoxPass(std::vector<float>& v, int w, int h, int k, bool horizontal) {
  // A half-width of 0 or less leaves the data untouched.
  if (k <= 0) return;
  const int len = horizontal ? w : h;
  const int lines = horizontal ? h : w;
  // The line is copied first because the running sum later subtracts samples left of i, and those
  // samples have already been overwritten in v.
  std::vector<float> line(static_cast<size_t>(len));
  // Every output is divided by the full window 2k+1, even near the ends. Samples beyond the line
  // therefore count as 0, and values fade towards the edges.
  const float norm = 1.0f / static_cast<float>(2 * k + 1);
  for (int l = 0; l < lines; ++l) {
    auto idx = [&](int i) {
      return horizontal ? static_cast<size_t>(l) * w + i : static_cast<size_t>(i) * w + l;
    };
    for (int i = 0; i < len; ++i) line[static_cast<size_t>(i)] = v[idx(i)];
    // Seeds the sum for output 0 with the samples of -k..k that lie inside the line.
    float sum = 0;
    for (int i = -k; i <= k; ++i)
      if (i >= 0 && i < len) sum += line[static_cast<size_t>(i)];
    // Sliding window: store the current sum, then drop sample i-k and add sample i+k+1. Example
    // with k 1 on [3, 0, 0]: the sum starts at 3, and the outputs are 1, 1, 0.
    for (int i = 0; i < len; ++i) {
      v[idx(i)] = sum * norm;
      const int out = i - k, in = i + k + 1;
      if (out >= 0) sum -= line[static_cast<size_t>(out)];
      if (in < len) sum += line[static_cast<size_t>(in)];
    }
  }
}

}  // namespace

CMask CMask::Blurred(float radius) const {
  // Three box passes of width 2k+1 give a Gaussian of sigma about radius.
  const int k = std::max(1, static_cast<int>(std::lround(radius * 0.9f)));
  // Each of the three passes spreads coverage k pixels further, so the result can reach 3k beyond
  // the original edge. A pad of 3k+1 on each side keeps all of it. With k 2, the pad is 7 and the
  // mask grows by 14 pixels in each dimension.
  const int pad = 3 * k + 1;
  // The new mask starts all zero, and the original coverage is copied into its centre.
  CMask m(left - pad, top - pad, width + 2 * pad, height + 2 * pad);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      m.coverage[static_cast<size_t>(y + pad) * m.width + (x + pad)] = coverage[static_cast<size_t>(y) * width + x];
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(m.coverage, m.width, m.height, k, true);
    BoxPass(m.coverage, m.width, m.height, k, false);
  }
  return m;
}

namespace {

// Builds a mask over the chosen bounds and sets each pixel to f of the two coverages. Both are
// read through At, which returns 0 outside either mask.
template <typename F>
CMask Combine(const CMask& a, const CMask& b, bool bounds_of_a_only, F f) {
  int x0, y0, x1, y1;
  // A default-constructed mask is empty, so Union with it copies the other mask's bounds and
  // values. If both masks are empty, the result is empty.
  if (bounds_of_a_only || b.Empty()) {
    x0 = a.X0(); y0 = a.Y0(); x1 = a.X0() + a.Width(); y1 = a.Y0() + a.Height();
  } else if (a.Empty()) {
    x0 = b.X0(); y0 = b.Y0(); x1 = b.X0() + b.Width(); y1 = b.Y0() + b.Height();
  } else {
    x0 = std::min(a.X0(), b.X0());
    y0 = std::min(a.Y0(), b.Y0());
    x1 = std::max(a.X0() + a.Width(), b.X0() + b.Width());
    y1 = std::max(a.Y0() + a.Height(), b.Y0() + b.Height());
  }
  CMask m(x0, y0, x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) m.Ref(x, y) = f(a.At(x, y), b.At(x, y));
  return m;
}

}  // namespace

// Takes the maximum over the bounding box of both masks.
CMask CMask::Union(const CMask& a, const CMask& b) {
  return Combine(a, b, false, [](float p, float q) { return std::max(p, q); });
}
// The product is 0 wherever a is 0, so a's rectangle is enough.
CMask CMask::Intersect(const CMask& a, const CMask& b) {
  return Combine(a, b, true, [](float p, float q) { return p * q; });
}
// Computes p times (1 - q): full coverage in b clears a, and half coverage in b halves it. The
// result is also 0 outside a, so a's bounds suffice.
CMask CMask::Subtract(const CMask& a, const CMask& b) {
  return Combine(a, b, true, [](float p, float q) { return p * (1.0f - q); });
}

// ---------------------------------------------------------------- Paints

Paint Solid(RgbF c, float alpha) {
  // The colour is captured once; the position arguments are ignored.
  const RgbaF v = WithAlpha(c, alpha);
  return [v](float, float) { return v; };
}

// Expects stops sorted by ascending at. It interpolates colour and alpha between the first stop
// with at >= t and the stop before it. Two stops at the same position give a hard step, because u
// becomes 1 and the later stop wins. Example: a stop at 0 with alpha 0 and one at 1 with alpha 1
// give alpha 0.25 at t 0.25.
RgbaF Sample(const std::vector<Stop>& stops, float t) {
  // With no stops, the result is transparent black.
  if (stops.empty()) return RgbaF{0, 0, 0, 0};
  if (t <= stops.front().at) return WithAlpha(stops.front().color, stops.front().alpha);
  for (size_t i = 1; i < stops.size(); ++i) {
    const Stop& s0 = stops[i - 1];
    const Stop& s1 = stops[i];
    if (t <= s1.at) {
      const float span = s1.at - s0.at;
      const float u = span > 0 ? (t - s0.at) / span : 1.0f;
      const RgbF c = Mix(s0.color, s1.color, u);
      return WithAlpha(c, s0.alpha + (s1.alpha - s0.alpha) * u);
    }
  }
  return WithAlpha(stops.back().color, stops.back().alpha);
}

Paint Linear(float x0, float y0, float x1, float y1, std::vector<Stop> stops) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float len2 = dx * dx + dy * dy;
  return [=, stops = std::move(stops)](float x, float y) {
    // t is the point's projection on the axis divided by the squared axis length. For example,
    // from (0, 0) to (0, 300), the pixel centre at y 150.5 gives t of about 0.5. A zero-length
    // axis always uses t 0, which is the first stop.
    const float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0f;
    return Sample(stops, Clamp01(t));
  };
}

// Each offset is divided by its own radius, so the ellipse with radii r and ry maps to distance 1.
// Anything beyond the ellipse clamps to the last stop.
Paint Radial(float cx, float cy, float r, std::vector<Stop> stops, float ry) {
  const float rx = r;
  const float ryy = ry > 0 ? ry : r;
  return [=, stops = std::move(stops)](float x, float y) {
    const float u = (x - cx) / rx, v = (y - cy) / ryy;
    return Sample(stops, Clamp01(std::sqrt(u * u + v * v)));
  };
}

// ---------------------------------------------------------------- CCanvas

CCanvas::CCanvas(int width, int height, RgbF fill)
    : width(width), height(height),
      pixels(static_cast<size_t>(width) * height, RgbaF{fill.r, fill.g, fill.b, 1.0f}) {}

// All channels are zero, which is transparent in premultiplied form.
CCanvas::CCanvas(int width, int height)
    : width(width), height(height), pixels(static_cast<size_t>(width) * height, RgbaF{0, 0, 0, 0}) {}

// Divides the premultiplied channels by alpha to recover the straight colour.
RgbF CCanvas::ColorAt(int x, int y) const {
  const RgbaF& p = At(x, y);
  if (p.a <= 0) return RgbF{0, 0, 0};
  return RgbF{p.r / p.a, p.g / p.a, p.b / p.a};
}

// Composites a straight-alpha colour over the premultiplied pixel, with alpha capped at 1.
// Example: red at alpha 0.5 over opaque blue (0, 0, 1, 1) gives (0.5, 0, 0.5, 1).
void CCanvas::Blend(int x, int y, RgbaF c) {
  if (x < 0 || y < 0 || x >= width || y >= height || c.a <= 0) return;
  RgbaF& d = Ref(x, y);
  const float a = std::min(c.a, 1.0f);
  const float k = 1.0f - a;
  d.r = c.r * a + d.r * k;
  d.g = c.g * a + d.g * k;
  d.b = c.b * a + d.b * k;
  d.a = a + d.a * k;
}

void CCanvas::Fill(const CMask& mask, const Paint& paint, float opacity) {
  // Iterates only over the mask's rectangle clipped to the canvas; pixels outside it cannot be
  // covered.
  const int x0 = std::max(mask.X0(), 0), y0 = std::max(mask.Y0(), 0);
  const int x1 = std::min(mask.X0() + mask.Width(), width);
  const int y1 = std::min(mask.Y0() + mask.Height(), height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Opacity multiplies the coverage, and the product then scales the paint's alpha before
      // Blend.
      const float cov = mask.At(x, y) * opacity;
      if (cov <= 0) continue;
      RgbaF c = paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      c.a *= cov;
      Blend(x, y, c);
    }
}

void CCanvas::FillAll(const Paint& paint) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      Blend(x, y, paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
}

// The source is already premultiplied, so its colour is scaled by opacity alone, and only the
// destination is weighted by 1 - a. Pixels that land off the canvas are skipped.
void CCanvas::Draw(const CCanvas& src, int dx, int dy, float opacity) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      const int tx = x + dx, ty = y + dy;
      if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
      const RgbaF& s = src.At(x, y);
      const float a = s.a * opacity;
      if (a <= 0) continue;
      RgbaF& d = Ref(tx, ty);
      const float k = 1.0f - a;
      d.r = s.r * opacity + d.r * k;
      d.g = s.g * opacity + d.g * k;
      d.b = s.b * opacity + d.b * k;
      d.a = a + d.a * k;
    }
}

// f receives and returns straight colour, and the result is multiplied back by the unchanged
// alpha. Fully transparent pixels are skipped, so f is never called for them.
void CCanvas::Map(const std::function<RgbF(int x, int y, RgbF c)>& f) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      RgbaF& p = Ref(x, y);
      if (p.a <= 0) continue;
      const RgbF c = f(x, y, RgbF{p.r / p.a, p.g / p.a, p.b / p.a});
      p.r = c.r * p.a;
      p.g = c.g * p.a;
      p.b = c.b * p.a;
    }
}

// All four channels are scaled by the same factor, so each pixel stays premultiplied. Pixels
// outside the mask rectangle become fully transparent.
void CCanvas::ClipTo(const CMask& mask) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float k = mask.At(x, y);
      RgbaF& p = Ref(x, y);
      p.r *= k; p.g *= k; p.b *= k; p.a *= k;
    }
}

CCanvas CCanvas::Crop(int x, int y, int w, int h) const {
  // The output starts transparent, so source positions off the canvas stay empty.
  CCanvas out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int sx = x + i, sy = y + j;
      if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
      out.Ref(i, j) = At(sx, sy);
    }
  return out;
}

// Box filter: each output pixel covers an sx by sy rectangle of the source, and every source pixel
// is weighted by its overlap area. Example: scaling 640 to 320 gives sx 2, so output column 5
// averages source columns 10 and 11 with weight 1 each. Averaging premultiplied values keeps
// transparent neighbours from darkening the colour.
CCanvas CCanvas::Resized(int w, int h) const {
  CCanvas out(w, h);
  const float sx = static_cast<float>(width) / static_cast<float>(w);
  const float sy = static_cast<float>(height) / static_cast<float>(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float x0 = static_cast<float>(x) * sx, x1 = x0 + sx;
      const float y0 = static_cast<float>(y) * sy, y1 = y0 + sy;
      RgbaF sum{0, 0, 0, 0};
      float area = 0;
      for (int j = static_cast<int>(y0); j < static_cast<int>(std::ceil(y1)) && j < height; ++j) {
        const float wy = std::min(y1, static_cast<float>(j + 1)) - std::max(y0, static_cast<float>(j));
        for (int i = static_cast<int>(x0); i < static_cast<int>(std::ceil(x1)) && i < width; ++i) {
          const float wx = std::min(x1, static_cast<float>(i + 1)) - std::max(x0, static_cast<float>(i));
          const float k = wx * wy;
          if (k <= 0) continue;
          const RgbaF& p = At(i, j);
          sum.r += p.r * k; sum.g += p.g * k; sum.b += p.b * k; sum.a += p.a * k;
          area += k;
        }
      }
      // If no source area was covered, the pixel stays transparent.
      if (area > 0) out.Ref(x, y) = RgbaF{sum.r / area, sum.g / area, sum.b / area, sum.a / area};
    }
  return out;
}

CMask CCanvas::AlphaMask(int dx, int dy) const {
  // The mask's origin is (dx, dy) and Ref takes canvas coordinates, so each pixel is written at (x
  // + dx, y + dy).
  CMask m(dx, dy, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) m.Ref(x + dx, y + dy) = At(x, y).a;
  return m;
}
