// The three pointer shapes. The pointer's hot spot is the picture's top-left pixel,
// so each arrow's tip sits there; a dark outline keeps them visible on paper and on
// chrome alike.
#include "art/palette.h"
#include "art/pictures.h"
#include "art/shapes.h"

namespace {

// The classic arrow, tip at (ox, oy), scaled by s.
std::vector<Point2> Arrow(float ox, float oy, float s) {
  const Point2 p[] = {{0, 0}, {0, 16}, {4.2f, 12.2f}, {7.0f, 18.6f}, {9.8f, 17.4f},
                      {7.0f, 11.2f}, {12.4f, 11.2f}};
  std::vector<Point2> out;
  for (const Point2& q : p) out.push_back({ox + q.x * s, oy + q.y * s});
  return out;
}

void OutlinedShape(CCanvas& c, const CMask& fill, const CMask& outline, RgbF fillCol, const Paint& shade) {
  c.Fill(outline, pal::Night());
  c.Fill(fill, fillCol);
  c.Fill(fill, shade);
}

CCanvas PointerArrow(bool bold, int chevron) {
  CCanvas c(24, 24);
  const float tip = 0.9f;
  const auto pts = Arrow(tip, tip, bold ? 1.12f : 1.0f);
  const CMask body = PolygonMask(pts);
  const CMask edge = CMask::Union(body, PolylineMask(pts, 2.2f, true));
  // A faint shadow makes the pointer float over the page.
  c.Fill(edge.Shifted(1, 1).Blurred(0.8f), pal::Night(), 0.35f);
  const RgbF fill = bold ? pal::Amber() : pal::Label();
  OutlinedShape(c, body, edge, fill,
                Linear(0, 0, 8, 20, {{0, RgbF{1, 1, 1}, 0.45f}, {1, RgbF{1, 1, 1}, 0}}));
  if (chevron != 0) {
    // A small turn-page chevron at the lower right: left for back, right for on.
    const float cx = 17.5f, cy = 17.5f;
    const float d = 2.6f * chevron;
    std::vector<Point2> v = {{cx - d, cy - 4.2f}, {cx + d, cy}, {cx - d, cy + 4.2f}};
    const CMask disc = CircleMask(cx, cy, 5.9f);
    c.Fill(disc, pal::Night());
    c.Fill(CircleMask(cx, cy, 4.9f), pal::Ember());
    c.Fill(PolylineMask(v, 1.8f), RgbF{1, 1, 1});
  }
  return c;
}

}  // namespace

std::vector<Picture> PointerPictures() {
  ExportOptions keyed;
  keyed.alpha = true;
  keyed.dither = false;
  keyed.threshold = 0.45f;
  std::vector<Picture> out;
  out.push_back({"s_strz_n.png", PointerArrow(true, 0), keyed});
  out.push_back({"s_strz_l.png", PointerArrow(false, -1), keyed});
  out.push_back({"s_strz_r.png", PointerArrow(false, 1), keyed});
  return out;
}
