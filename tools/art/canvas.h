// The drawing surface of the picture generator: a float RGBA canvas, coverage masks
// that shapes and text produce, and paints (solid colours and gradients) that fill
// them.
#pragma once

#include <functional>
#include <vector>

#include "art/color.h"

// Coverage 0..1 over a rectangle of the canvas's pixel grid: (x0, y0) is the
// top-left pixel that the mask covers, outside it the coverage is 0.
class CMask {
 public:
  CMask() = default;
  CMask(int x0, int y0, int width, int height);

  int X0() const { return left; }
  int Y0() const { return top; }
  int Width() const { return width; }
  int Height() const { return height; }
  bool Empty() const { return width <= 0 || height <= 0; }

  // Coverage at canvas pixel (x, y); 0 outside.
  float At(int x, int y) const;
  float& Ref(int x, int y) { return coverage[static_cast<size_t>(y - top) * width + (x - left)]; }

  // The same mask moved by (dx, dy) pixels.
  CMask Shifted(int dx, int dy) const;
  // A blurred copy (three box passes, close to a Gaussian), grown by the blur's reach.
  CMask Blurred(float radius) const;
  // Coverage multiplied by a factor, clamped to 0..1.
  CMask Scaled(float factor) const;

  // Set operations on coverage: union (max), intersection (product), a minus b.
  static CMask Union(const CMask& a, const CMask& b);
  static CMask Intersect(const CMask& a, const CMask& b);
  static CMask Subtract(const CMask& a, const CMask& b);

 private:
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<float> coverage;
};

// What fills a mask: the colour (straight alpha) at a canvas position, where pixel
// (x, y) is sampled at its centre (x + 0.5, y + 0.5).
using Paint = std::function<RgbaF(float x, float y)>;

struct Stop {
  float at;  // 0..1 along the gradient
  RgbF color;
  float alpha = 1;
};

Paint Solid(RgbF c, float alpha = 1);
// Colour stops from (x0, y0) to (x1, y1), clamped past the ends.
Paint Linear(float x0, float y0, float x1, float y1, std::vector<Stop> stops);
// Colour stops from the centre (at 0) out to radius r (at 1); ry stretches it
// vertically when it differs from r.
Paint Radial(float cx, float cy, float r, std::vector<Stop> stops, float ry = 0);
// The colour of the stops at position t (0..1).
RgbaF Sample(const std::vector<Stop>& stops, float t);

class CCanvas {
 public:
  // An opaque canvas filled with one colour.
  CCanvas(int width, int height, RgbF fill);
  // A fully transparent canvas.
  CCanvas(int width, int height);

  int Width() const { return width; }
  int Height() const { return height; }

  // Premultiplied pixel.
  const RgbaF& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  RgbaF& Ref(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  // Straight colour of a pixel (black where fully transparent).
  RgbF ColorAt(int x, int y) const;

  // Paints colour c with alpha a over pixel (x, y); ignores positions off the canvas.
  void Blend(int x, int y, RgbaF c);
  void Fill(const CMask& mask, const Paint& paint, float opacity = 1);
  void Fill(const CMask& mask, RgbF c, float opacity = 1) { Fill(mask, Solid(c), opacity); }
  // Every pixel of the canvas.
  void FillAll(const Paint& paint);
  // Draws another canvas over this one with its top-left pixel at (dx, dy).
  void Draw(const CCanvas& src, int dx, int dy, float opacity = 1);
  // Keeps only what lies inside a mask: every pixel's alpha times its coverage.
  void ClipTo(const CMask& mask);
  // Changes each pixel's colour by a function of its position and colour.
  void Map(const std::function<RgbF(int x, int y, RgbF c)>& f);

  // A copy of the w x h pixels from (x, y); parts outside the canvas are transparent.
  CCanvas Crop(int x, int y, int w, int h) const;
  // The canvas scaled to w x h, each pixel the average of the area it covers.
  CCanvas Resized(int w, int h) const;
  // The coverage of this canvas's alpha, as a mask placed at (dx, dy).
  CMask AlphaMask(int dx = 0, int dy = 0) const;

 private:
  int width, height;
  std::vector<RgbaF> pixels;
};
