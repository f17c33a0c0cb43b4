// Illustrations for the sample magazine's articles. Opaque ones get a thin frame,
// as printed pictures do; the ones with see-through parts are blended at their
// edges towards the paper they stand on.
#include <cmath>
#include <complex>

#include "art/noise.h"
#include "art/palette.h"
#include "art/pictures.h"
#include "art/shapes.h"

namespace {

// Default export options, for the pictures that cover their whole canvas and draw their own frame.
ExportOptions Opaque() { return ExportOptions{}; }

// For pictures on a transparent canvas: alpha is kept, and the see-through edges are blended
// towards the paper colour given as matte.
ExportOptions OnPaper() {
  ExportOptions o;
  o.alpha = true;
  o.threshold = 0.3f;
  o.matte = pal::Paper();
  return o;
}

// Subtracting the inset rectangle from the full one leaves a one-pixel ring along the canvas edge,
// filled with ink at 85 %. Each caller draws it last, so nothing paints over it.
void Frame(CCanvas& c) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  c.Fill(CMask::Subtract(RectMask(Box{0, 0, w, h}), RectMask(Box{1, 1, w - 1, h - 1})), pal::Ink(),
         0.85f);
}

// ---------------------------------------------------------------- fractal

CCanvas Fractal() {
  const int w = 300, h = 200;
  CCanvas c(w, h, pal::Night());
  const std::vector<Stop> ramp = {{0.0f, pal::Night()},   {0.15f, pal::Heading()},
                                  {0.32f, pal::Sky()},    {0.45f, RgbF{1, 1, 1}},
                                  {0.58f, pal::Amber()},  {0.72f, pal::Ember()},
                                  {0.86f, pal::Magenta()}, {1.0f, pal::Night()}};
  // Centre and width of the view in the complex plane; the height follows from the aspect ratio
  // below.
  const double cx = -0.7453, cy = 0.1127, span = 0.0065;
  const int maxIter = 1200;
  constexpr int SUBSAMPLES = 2;  // samples across and down each pixel
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      RgbF sum{0, 0, 0};
      for (int sy = 0; sy < SUBSAMPLES; ++sy)
        for (int sx = 0; sx < SUBSAMPLES; ++sx) {
          // Sample offsets (sx + 0.5) / 2 fall at 0.25 and 0.75 of a pixel, and subtracting 0.5
          // puts the canvas centre at (cx, cy).
          const double px = (x + (sx + 0.5) / SUBSAMPLES) / w - 0.5;
          const double py = (y + (sy + 0.5) / SUBSAMPLES) / h - 0.5;
          // The imaginary step is scaled by h / w so pixels stay square: 0.0065 spans the 300
          // columns and 0.0065 × 200 / 300 ≈ 0.0043 spans the 200 rows.
          const double re0 = cx + px * span, im0 = cy + py * span * h / w;
          double re = 0, im = 0;
          int i = 0;
          // Escape radius 16 (|z|² < 256) rather than 2 lets the smooth count below settle. Points
          // still bounded after 1200 iterations count as inside and stay Night.
          while (i < maxIter && re * re + im * im < 256.0) {
            const double t = re * re - im * im + re0;
            im = 2 * re * im + im0;
            re = t;
            ++i;
          }
          RgbF col = pal::Night();
          if (i < maxIter) {
            // Smooth iteration count, wrapped around the palette ramp.
            const double nu = i + 1 - std::log2(std::log2(re * re + im * im) * 0.5);
            // The square root spreads low counts and packs high ones, and 0.22 sets how fast
            // colours cycle. fmod wraps t into the ramp, which starts and ends on Night, so the
            // repeat has no seam.
            const double t = std::fmod(std::sqrt(nu) * 0.22, 1.0);
            const RgbaF s = Sample(ramp, static_cast<float>(t));
            col = RgbF{s.r, s.g, s.b};
          }
          sum.r += col.r; sum.g += col.g; sum.b += col.b;
        }
      const float n = 1.0f / (SUBSAMPLES * SUBSAMPLES);
      c.Ref(x, y) = RgbaF{sum.r * n, sum.g * n, sum.b * n, 1};
    }
  Frame(c);
  return c;
}

// ---------------------------------------------------------------- landscape

CCanvas Landscape() {
  const int w = 280, h = 180;
  const float horizon = 122;
  CCanvas c(w, h, pal::Paper());
  c.FillAll(Linear(0, 0, 0, horizon,
                   {{0, Mix(pal::Sky(), pal::Heading(), 0.35f)}, {0.6f, Lighten(pal::Sky(), 0.45f)},
                    {1, Lighten(pal::Amber(), 0.55f)}}));
  // Sun and its haze.
  c.Fill(CircleMask(196, 88, 40).Blurred(14), Lighten(pal::Amber(), 0.5f), 0.6f);
  c.Fill(CircleMask(196, 88, 13), Lighten(pal::Amber(), 0.7f));
  // Soft clouds.
  CCanvas clouds(w, h);
  clouds.FillAll([&](float x, float y) {
    // Noise is sampled wider than tall for long streaks. Alpha is zero below noise 0.52, full from
    // 0.77, and fades linearly to nothing at row 70.
    const float n = Fbm(x * 0.018f, y * 0.05f, 77u, 5);
    const float a = Clamp01((n - 0.52f) * 4.0f) * Clamp01(1.0f - y / 70.0f);
    return WithAlpha(RgbF{1, 1, 1}, a * 0.8f);
  });
  c.Draw(clouds, 0, 0);
  // Ranges of hills, further ones paler.
  CCanvas land(w, h);
  const RgbF far = Mix(pal::Sky(), RgbF{1, 1, 1}, 0.35f);
  const RgbF near = Mix(pal::Heading(), pal::Night(), 0.35f);
  for (int layer = 0; layer < 4; ++layer) {
    // t runs 0, 1/3, 2/3, 1 from the farthest range to the nearest, and each later range is filled
    // over the earlier ones.
    const float t = static_cast<float>(layer) / 3.0f;
    // Each outline starts and ends one pixel below the horizon and one pixel beyond either edge,
    // so the polygon closes under the ridge across the full width.
    std::vector<Point2> pts{{-1, horizon + 1}};
    for (int x = -1; x <= w + 1; ++x) {
      // Nearer ranges use a higher noise frequency, 0.012 rising to 0.018, and each range has its
      // own seed, 300 + layer.
      const float n = Fbm(static_cast<float>(x) * (0.012f + 0.006f * t), static_cast<float>(layer) * 3.7f,
                          300u + static_cast<uint32_t>(layer), 5);
      // For noise 0.5, layer 0 peaks at 122 − 8 − 62 × 0.5 × 1.1 ≈ 79.9, while layer 3 peaks at
      // 122 − 8 − 48 × 0.5 × 0.9 + 18 ≈ 110.4. Nearer ranges are therefore lower and flatter.
      pts.push_back({static_cast<float>(x), horizon - 8 - (62 - 14 * t) * n * (1.1f - 0.2f * t) + 18 * t});
    }
    pts.push_back({w + 1.0f, horizon + 1});
    RgbF col = Mix(far, near, t);
    if (layer == 3) col = Mix(pal::Code(), pal::Night(), 0.45f);
    // The gradient over the 70 rows above the horizon tints each range towards amber at its foot:
    // 0.25 for the farthest, none for the nearest.
    land.Fill(PolygonMask(pts), Linear(0, horizon - 70, 0, horizon,
                                       {{0, col}, {1, Mix(col, Lighten(pal::Amber(), 0.5f), 0.25f * (1 - t))}}));
  }
  // Pines on the nearest hill.
  CRandom rnd(0x9143);
  for (int i = 0; i < 14; ++i) {
    // With the fixed seed, the fourteen pines stand at x = 8, 17, … 125, each shifted by up to 3
    // pixels. Heights run from 12 to 24, with a base half-width of 0.28 of the height, all on the
    // horizon line.
    const float x = 8 + static_cast<float>(i) * 9.0f + rnd.Range(-3, 3);
    const float base = horizon + 1;
    const float th = rnd.Range(12, 24);
    land.Fill(PolygonMask({{x, base - th}, {x + th * 0.28f, base}, {x - th * 0.28f, base}}),
              Mix(pal::Code(), pal::Night(), 0.65f));
  }
  c.Draw(land, 0, 0);
  // The lake: the land mirrored, rippled and darkened.
  for (int y = static_cast<int>(horizon); y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // d counts rows below the horizon. Each lake row copies the mirrored row horizon − d − 1 (d
      // = 0 reads row 121). No row this loop writes is ever read back, so reading and writing the
      // same canvas gives a true reflection.
      const float d = static_cast<float>(y) - horizon;
      // Ripple amplitude grows with depth, from 0.3 pixels at the horizon to about 2 on the last
      // row (d = 57).
      const float ripple = std::sin(d * 0.9f + static_cast<float>(x) * 0.05f) * (0.3f + d * 0.03f);
      int sx = std::clamp(x + static_cast<int>(std::lround(ripple)), 0, w - 1);
      int sy = std::clamp(static_cast<int>(horizon - d - 1), 0, h - 1);
      const RgbF s = c.ColorAt(sx, sy);
      // The pull towards the Heading–Night mix grows from 0.25 at the horizon to about 0.74 on the
      // bottom row.
      const RgbF water = Mix(s, Mix(pal::Heading(), pal::Night(), 0.3f), 0.25f + 0.5f * d / (h - horizon));
      c.Ref(x, y) = RgbaF{water.r, water.g, water.b, 1};
    }
  c.Fill(RectMask(Box{0, horizon, static_cast<float>(w), horizon + 1}), RgbF{1, 1, 1}, 0.25f);
  // Birds.
  for (int i = 0; i < 3; ++i) {
    const float x = 60 + i * 14.0f, y = 40 + (i % 2) * 7.0f;
    c.Fill(PolylineMask({{x - 4, y - 2}, {x, y}, {x + 4, y - 2}}, 1.0f), pal::Night(), 0.8f);
  }
  Frame(c);
  return c;
}

// ---------------------------------------------------------------- tracker pattern

CCanvas Tracker(CTypesetter& type) {
  const int w = 300, h = 190;
  CCanvas c(w, h, Mix(pal::Night(), RgbF{0, 0, 0}, 0.2f));
  const TextStyle mono{Face::MONO, 9};
  const TextStyle monoBold{Face::MONO_BOLD, 9};
  // The width of one monospaced digit serves as the character cell for every column position.
  const float cw = type.Width(mono, "0");
  // Title bar.
  c.Fill(RectMask(Box{0, 0, static_cast<float>(w), 16}),
         Linear(0, 0, 0, 16, {{0, pal::ChromeHi()}, {1, pal::Chrome()}}));
  type.Draw(c, TextStyle{Face::SANS_BOLD, 9, 1}, "PATTERN 03", 8, 12, pal::Amber());
  type.Draw(c, TextStyle{Face::SANS, 9}, "speed 6  \u00B7  bpm 125", w - 8.0f, 12, pal::Label(), Align::RIGHT);
  const char* notes[] = {"C-4", "D#4", "G-4", "A#4", "C-5", "F-4", "G#3", "D-5"};
  // A channel column is 11 cells plus 6 pixels: the 10 characters of "--- .. ..." and a gap.
  const float x0 = 6, colW = cw * 11 + 6;
  // Channel headers with level bars.
  for (int ch = 0; ch < 4; ++ch) {
    const float x = x0 + cw * 3 + 4 + ch * colW;
    type.Draw(c, TextStyle{Face::SANS_BOLD, 8, 0.5f}, ("CH" + std::to_string(ch + 1)).c_str(), x, 28,
              pal::Teal());
    // (ch × 7) % 5 gives bar levels 0.35, 0.65, 0.95 and 0.5 for CH1 to CH4.
    const float level = 0.35f + 0.15f * static_cast<float>((ch * 7) % 5);
    c.Fill(RectMask(Box{x + 22, 22, x + 22 + (colW - 30) * level, 27}),
           Linear(x + 22, 0, x + colW - 8, 0, {{0, pal::Teal()}, {0.7f, pal::Amber()}, {1, pal::Ember()}}));
  }
  CRandom rnd(0x7AC3);
  const int rows = 12;
  const int current = 5;
  for (int r = 0; r < rows; ++r) {
    const float y = 44 + r * 12.0f;
    if (r == current)
      c.Fill(RectMask(Box{2, y - 9.5f, w - 2.0f, y + 2.5f}), pal::Ember(), 0.45f);
    else if (r % 4 == 0)
      c.Fill(RectMask(Box{2, y - 9.5f, w - 2.0f, y + 2.5f}), pal::ChromeHi(), 0.35f);
    char num[4];
    // Row numbers are shown in hex from 0x10, so they read 10 to 1B; num holds the two digits and
    // the terminator.
    std::snprintf(num, sizeof num, "%02X", r + 16);
    type.Draw(c, r == current ? monoBold : mono, num, x0, y, r == current ? RgbF{1, 1, 1} : pal::Muted());
    for (int ch = 0; ch < 4; ++ch) {
      const float x = x0 + cw * 3 + 4 + ch * colW;
      c.Fill(RectMask(Box{x - 4, y - 10, x - 3, y + 3}), pal::ChromeHi());
      // The first two tests short-circuit, so rnd.Unit() is drawn only when neither holds.
      // Changing this condition shifts every later random draw and with it the whole picture.
      const bool hit = ((r + ch) % 3 == 0) || (ch == 0 && r % 2 == 0) || (rnd.Unit() < 0.15f);
      const TextStyle& st = r == current ? monoBold : mono;
      if (hit) {
        const char* note = notes[static_cast<size_t>(rnd.Next() % 8)];
        char ins[4], fx[5];
        std::snprintf(ins, sizeof ins, "%02d", ch + 1);
        const int e = static_cast<int>(rnd.Next() % 5);
        // Effect text is "A01" to "A10" or "C10" to "C3F": three characters, which fit fx with its
        // terminator. Three of the five draws leave the effect as dots.
        if (e == 0) std::snprintf(fx, sizeof fx, "A%02X", static_cast<int>(rnd.Next() % 16) + 1);
        else if (e == 1) std::snprintf(fx, sizeof fx, "C%02X", static_cast<int>(rnd.Next() % 48) + 16);
        else std::snprintf(fx, sizeof fx, "...");
        type.Draw(c, st, note, x, y, r == current ? RgbF{1, 1, 1} : pal::Label());
        // Instrument and effect sit at cells 4 and 7, matching the layout of the empty "--- ..
        // ..." text.
        type.Draw(c, st, ins, x + cw * 4, y, pal::Sky());
        type.Draw(c, st, fx, x + cw * 7, y, e < 2 ? pal::Amber() : pal::Muted());
      } else {
        type.Draw(c, st, "--- .. ...", x, y, Mix(pal::Muted(), pal::Night(), 0.45f));
      }
    }
  }
  Frame(c);
  return c;
}

// ---------------------------------------------------------------- waveform

CCanvas Waveform(CTypesetter& type) {
  const int w = 240, h = 100;
  CCanvas c(w, h, pal::Night());
  c.FillAll(Radial(w * 0.5f, h * 0.5f, w * 0.6f,
                   {{0, Mix(pal::Heading(), pal::Night(), 0.55f)}, {1, Mix(pal::Night(), RgbF{0, 0, 0}, 0.3f)}},
                   h * 0.8f));
  // Faint grid lines every 20 pixels; the brighter line at row 50 is the axis the traces centre
  // on.
  for (int x = 20; x < w; x += 20) c.Fill(RectMask(Box{static_cast<float>(x), 0, x + 1.0f, static_cast<float>(h)}), pal::Teal(), 0.12f);
  for (int y = 10; y < h; y += 20) c.Fill(RectMask(Box{0, static_cast<float>(y), static_cast<float>(w), y + 1.0f}), pal::Teal(), 0.12f);
  c.Fill(RectMask(Box{0, 50, static_cast<float>(w), 51}), pal::Teal(), 0.3f);
  // Returns w + 1 points. The envelope falls from 1 at the left to about 0.32 at the right (0.85
  // e^−1.6 + 0.15). The sines are weighted 0.7 and 0.3, so |v| ≤ 1 and each point lies within amp
  // × env of the axis.
  auto trace = [&](float amp, float f1, float f2, float phase) {
    std::vector<Point2> pts;
    for (int x = 0; x <= w; ++x) {
      const float t = static_cast<float>(x) / w;
      const float env = std::exp(-t * 1.6f) * 0.85f + 0.15f;
      const float v = std::sin(t * f1 + phase) * 0.7f + std::sin(t * f2) * 0.3f;
      pts.push_back({static_cast<float>(x), 50.5f - amp * env * v});
    }
    return pts;
  };
  // f1 and f2 are radians across the full width, so 62 gives about ten cycles.
  const auto a = trace(36, 62, 171, 0.3f);
  const auto b = trace(18, 23, 97, 1.9f);
  // Each trace is a blurred wide stroke under a thin lighter one, giving a glow; b goes first so a
  // lies on top.
  c.Fill(PolylineMask(b, 3.0f).Blurred(2.5f), pal::Amber(), 0.6f);
  c.Fill(PolylineMask(b, 1.0f), Lighten(pal::Amber(), 0.3f));
  c.Fill(PolylineMask(a, 4.0f).Blurred(3.0f), pal::Teal(), 0.8f);
  c.Fill(PolylineMask(a, 1.2f), Lighten(pal::Teal(), 0.6f));
  type.Draw(c, TextStyle{Face::CONDENSED_BOLD, 8, 1}, "L", 6, 12, pal::Teal());
  type.Draw(c, TextStyle{Face::CONDENSED_BOLD, 8, 1}, "R", 6, 94, pal::Amber());
  type.Draw(c, TextStyle{Face::CONDENSED, 8, 0.5f}, "44.1 kHz", w - 6.0f, 12, pal::Label(), Align::RIGHT);
  Frame(c);
  return c;
}

// ---------------------------------------------------------------- panel diagram

CCanvas PanelMap(CTypesetter& type) {
  const int w = 300, h = 200;
  CCanvas c(w, h);
  // s = 0.4 maps full-size screen coordinates onto the miniature, so 640 × 480 becomes 256 × 192.
  const float mx = 22, my = 10, s = 0.4f;  // the miniature: 256 x 192
  CCanvas mini = PanelCanvas(type).Resized(256, 192);
  c.Fill(RectMask(Box{mx, my, mx + 256, my + 192}).Shifted(2, 3).Blurred(3), pal::Night(), 0.45f);
  c.Draw(mini, static_cast<int>(mx), static_cast<int>(my));
  // A sketch of a page in the reading area.
  c.Fill(RectMask(Box{mx + 12, my + 36, mx + 120, my + 41}), pal::Heading(), 0.9f);
  for (int i = 0; i < 9; ++i)
    c.Fill(RectMask(Box{mx + 12, my + 47 + i * 7.0f, mx + (i % 4 == 3 ? 160 : 236.0f), my + 50 + i * 7.0f}),
           pal::Ink(), 0.35f);
  c.Fill(RectMask(Box{mx + 12, my + 117, mx + 90, my + 120}), pal::Link(), 0.9f);

  struct Callout {
    int n;
    float x, y;    // the spot on the screen (full-size coordinates)
    float lx, ly;  // where the numbered disc sits on the picture
  };
  // Callout 10, for example, marks screen point (320, 437) at (22 + 128, 10 + 174.8) = (150,
  // 184.8) and draws its line to the disc at (290, 186).
  const Callout calls[] = {
      {1, 56, 24, 8, 24},      {2, 151, 29, 68, 4},      {3, 358, 28, 166, 4},
      {4, 460, 22, 206, 4},    {5, 552, 20, 250, 4},     {6, 620, 6, 290, 14},
      {7, 240, 51, 8, 48},     {8, 612, 51, 290, 44},    {9, 320, 230, 290, 110},
      {10, 320, 437, 290, 186},
  };
  const TextStyle num{Face::SANS_BOLD, 8};
  // All leader lines go down in a first pass so the discs of the second pass cover their ends.
  for (const Callout& k : calls) {
    const float px = mx + k.x * s, py = my + k.y * s;
    c.Fill(LineMask(k.lx, k.ly, px, py, 1.0f), pal::Ember());
    c.Fill(CircleMask(px, py, 1.8f), pal::Ember());
  }
  for (const Callout& k : calls) {
    c.Fill(CircleMask(k.lx, k.ly, 6.5f).Shifted(0, 1).Blurred(1), pal::Night(), 0.5f);
    c.Fill(CircleMask(k.lx, k.ly, 6.2f), pal::Ember());
    c.Fill(RingMask(k.lx, k.ly, 5.6f, 0.8f), RgbF{1, 1, 1}, 0.8f);
    type.Draw(c, num, std::to_string(k.n), k.lx + 0.3f, k.ly + 3.0f, RgbF{1, 1, 1}, Align::CENTER);
  }
  return c;
}

// ---------------------------------------------------------------- page source to page

void Sheet(CCanvas& c, const Box& b) {
  // Draws a page with a folded top-right corner. The outline cuts the corner by fold pixels; then
  // the shadow, the white page, its closed outline and the fold triangle are drawn in that order.
  const float fold = 12;
  const std::vector<Point2> outline = {{b.x0, b.y0}, {b.x1 - fold, b.y0}, {b.x1, b.y0 + fold}, {b.x1, b.y1}, {b.x0, b.y1}};
  const CMask m = PolygonMask(outline);
  DropShadow(c, m, 2, 3, 3, pal::Night(), 0.45f);
  c.Fill(m, RgbF{1, 1, 1});
  c.Fill(PolylineMask(outline, 1.0f, true), pal::Muted(), 0.8f);
  c.Fill(PolygonMask({{b.x1 - fold, b.y0}, {b.x1 - fold, b.y0 + fold}, {b.x1, b.y0 + fold}}), pal::Rule());
}

CCanvas PageSource(CTypesetter& type) {
  const int w = 300, h = 150;
  CCanvas c(w, h);
  // The source: a text file with its codes.
  const Box src{8, 8, 104, 128};
  Sheet(c, src);
  const TextStyle mono{Face::MONO, 7};
  const char* lines[] = {"@title Issue 01", "@heading Welcome!", "This is the",     "first page of", "our magazine.",
                         "[Help](help.tda)", "@page",             "See *you* soon."};
  for (int i = 0; i < 8; ++i) {
    const bool code = lines[i][0] == '@';
    type.Draw(c, mono, lines[i], src.x0 + 6, src.y0 + 14 + i * 11.5f, code ? pal::Code() : pal::Ink());
  }
  // The tool in between.
  const float ax = 116, ay = 66;
  // A shaft 12 pixels high runs from ax to ax + 40, and a head 30 pixels high reaches ax + 62.
  const std::vector<Point2> arrow = {{ax, ay - 6}, {ax + 40, ay - 6}, {ax + 40, ay - 15}, {ax + 62, ay},
                                     {ax + 40, ay + 15}, {ax + 40, ay + 6}, {ax, ay + 6}};
  DropShadow(c, PolygonMask(arrow), 1, 2, 2, pal::Night(), 0.4f);
  c.Fill(PolygonMask(arrow), Linear(ax, 0, ax + 62, 0, {{0, pal::Amber()}, {1, pal::Ember()}}));
  // A gear above the arrow.
  const float gx = ax + 30, gy = ay - 32;
  CMask gear = CircleMask(gx, gy, 9);
  // Eight spokes at 45° steps, 12.5 long and 4.5 wide, are joined to a radius-9 disc to form
  // teeth. The radius-4 hole is cut out after the union so no spoke fills it.
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 4;
    gear = CMask::Union(gear, LineMask(gx, gy, gx + std::cos(a) * 12.5f, gy + std::sin(a) * 12.5f, 4.5f));
  }
  gear = CMask::Subtract(gear, CircleMask(gx, gy, 4));
  c.Fill(gear, pal::Heading());
  type.Draw(c, TextStyle{Face::MONO_BOLD, 9}, "vetra-mag", ax + 31, ay + 30, pal::Heading(), Align::CENTER);

  // The page as the reader shows it.
  const Box page{190, 8, 292, 128};
  c.Fill(RoundRectMask(page, 3).Shifted(2, 3).Blurred(3), pal::Night(), 0.45f);
  c.Fill(RoundRectMask(page, 3), pal::Paper());
  // The title bar is a rounded rectangle 14 high; the plain rectangle over its lower 3 rows
  // squares off its bottom corners.
  c.Fill(RoundRectMask(Box{page.x0, page.y0, page.x1, page.y0 + 14}, 3), pal::Chrome());
  c.Fill(RectMask(Box{page.x0, page.y0 + 11, page.x1, page.y0 + 14}), pal::Chrome());
  for (int i = 0; i < 4; ++i)
    c.Fill(RoundRectMask(Box{page.x0 + 5 + i * 24.0f, page.y0 + 4, page.x0 + 25 + i * 24.0f, page.y0 + 10}, 1.5f),
           pal::Steel());
  c.Fill(RectMask(Box{page.x0, page.y0 + 14, page.x1, page.y0 + 15.5f}), pal::Amber());
  type.Draw(c, TextStyle{Face::SANS_BOLD, 9}, "Welcome!", page.x0 + 6, page.y0 + 29, pal::Heading());
  for (int i = 0; i < 3; ++i)
    c.Fill(RectMask(Box{page.x0 + 6, page.y0 + 35 + i * 6.0f, page.x1 - (i == 2 ? 40.0f : 8.0f), page.y0 + 37.5f + i * 6.0f}),
           pal::Ink(), 0.55f);
  c.Fill(RectMask(Box{page.x0 + 6, page.y0 + 56, page.x0 + 50, page.y0 + 58.5f}), pal::Link());
  // A little fractal in the page.
  const Box pic{page.x0 + 6, page.y0 + 66, page.x1 - 6, page.y1 - 6};
  c.Fill(RectMask(pic), Radial(pic.x0 + 40, pic.y0 + 30, 60,
                               {{0, RgbF{1, 1, 1}}, {0.15f, pal::Amber()}, {0.35f, pal::Magenta()},
                                {0.6f, pal::Heading()}, {1, pal::Night()}}));
  const TextStyle cap{Face::SANS_OBLIQUE, 9};
  type.Draw(c, cap, "page source", (src.x0 + src.x1) * 0.5f, 144, pal::Muted(), Align::CENTER);
  type.Draw(c, cap, "page", (page.x0 + page.x1) * 0.5f, 144, pal::Muted(), Align::CENTER);
  return c;
}

// ---------------------------------------------------------------- geometric art

CCanvas Geometric() {
  const int w = 200, h = 200;
  CCanvas c(w, h);
  // The artwork gets its own canvas so its alpha mask can cast one shadow for the whole group onto
  // c before the art is drawn over it.
  CCanvas art(w, h);
  art.Fill(CircleMask(84, 88, 62), Linear(30, 30, 140, 150, {{0, Lighten(pal::Amber(), 0.2f)}, {1, pal::Ember()}}));
  // Half disc in teal, cut by a diagonal.
  const CMask half = CMask::Intersect(CircleMask(132, 130, 52), PolygonMask({{60, 200}, {200, 60}, {200, 200}}));
  art.Fill(half, pal::Teal(), 0.92f);
  art.Fill(PolygonMask({{18, 176}, {96, 40}, {150, 176}}), pal::Magenta(), 0.78f);
  art.Fill(RectMask(Box{122, 18, 184, 34}), pal::Heading());
  art.Fill(RectMask(Box{168, 18, 184, 104}), pal::Heading());
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) art.Fill(CircleMask(132 + k * 10.0f, 50 + r * 10.0f, 2.2f), pal::Night());
  for (int i = 0; i < 4; ++i) art.Fill(RingMask(42, 42, 10.0f + i * 6.0f, 1.6f), pal::Night(), 0.85f);
  art.Fill(LineMask(10, 190, 190, 150, 2.2f), pal::Night());
  art.Fill(CircleMask(150, 160, 7), pal::Paper());
  DropShadow(c, art.AlphaMask(), 3, 4, 4, pal::Night(), 0.35f);
  c.Draw(art, 0, 0);
  return c;
}

// ---------------------------------------------------------------- editors' portraits

CCanvas Editors() {
  const int w = 280, h = 76;
  CCanvas c(w, h);
  struct Person {
    RgbF bg, shirt, skin, hair;
    int style;  // 0 short hair, 1 long hair, 2 bun, 3 cap and beard
    bool glasses;
  };
  const Person people[] = {
      {pal::Teal(), pal::Heading(), Hex(0xE8B48F), Hex(0x3B2618), 0, true},
      {pal::Amber(), pal::Magenta(), Hex(0xC98B63), Hex(0x1E1410), 1, false},
      {pal::Sky(), pal::Ember(), Hex(0xF1C9A5), Hex(0xB8542A), 2, false},
      {pal::Magenta(), pal::Code(), Hex(0x8D5A3B), Hex(0x151515), 3, true},
  };
  for (int i = 0; i < 4; ++i) {
    const Person& p = people[i];
    // Tiles are 64 wide at a 69-pixel pitch. x0 is 4, 73, 142 and 211, so the last tile ends at
    // 275, inside the 280-pixel canvas.
    const float x0 = 4 + i * 69.0f, y0 = 4;
    const Box tile{x0, y0, x0 + 64, y0 + 64};
    const CMask tileMask = RoundRectMask(tile, 10);
    DropShadow(c, tileMask, 1, 3, 3, pal::Night(), 0.4f);
    c.Fill(tileMask, Linear(0, tile.y0, 0, tile.y1, {{0, Lighten(p.bg, 0.3f)}, {1, p.bg}}));
    // Each figure gets a fresh full-size canvas so it can be clipped to its own tile before
    // compositing.
    CCanvas fig(w, h);
    const float cx = x0 + 32;
    // Drawn before the head, so long hair shows only behind and beside it.
    if (p.style == 1)  // long hair behind the head
      fig.Fill(RoundRectMask(Box{cx - 16, y0 + 12, cx + 16, y0 + 50}, 12), p.hair);
    // The shirt ellipse is centred two pixels below the tile's bottom edge; the clip at the end
    // trims it to the tile.
    fig.Fill(EllipseMask(cx, y0 + 66, 27, 20), p.shirt);
    fig.Fill(RoundRectMask(Box{cx - 5, y0 + 34, cx + 5, y0 + 48}, 3), Darken(p.skin, 0.12f));
    fig.Fill(EllipseMask(cx, y0 + 28, 13, 15), p.skin);
    switch (p.style) {
      case 0:
        // Each hair shape is an ellipse intersected with a band across the top of the head, so
        // only its upper part covers the face.
        fig.Fill(CMask::Intersect(EllipseMask(cx, y0 + 24, 14.5f, 14), RectMask(Box{cx - 16, y0 + 8, cx + 16, y0 + 22})), p.hair);
        break;
      case 1:
        fig.Fill(CMask::Intersect(EllipseMask(cx, y0 + 24, 15, 14), RectMask(Box{cx - 16, y0 + 8, cx + 16, y0 + 21})), p.hair);
        break;
      case 2:
        fig.Fill(CircleMask(cx, y0 + 9, 7), p.hair);
        fig.Fill(CMask::Intersect(EllipseMask(cx, y0 + 25, 14, 13.5f), RectMask(Box{cx - 16, y0 + 10, cx + 16, y0 + 21})), p.hair);
        break;
      default:
        // Style 3 gets a dark cap with a brim reaching right, and a beard from the lower part of
        // an ellipse intersected with a band below the eyes.
        fig.Fill(CMask::Intersect(EllipseMask(cx, y0 + 22, 15, 12), RectMask(Box{cx - 16, y0 + 8, cx + 16, y0 + 20})), pal::Night());
        fig.Fill(RoundRectMask(Box{cx - 2, y0 + 17, cx + 20, y0 + 21}, 2), pal::Night());
        fig.Fill(CMask::Intersect(EllipseMask(cx, y0 + 32, 13, 12), RectMask(Box{cx - 14, y0 + 33, cx + 14, y0 + 46})), p.hair);
        break;
    }
    // Eyes and a smile.
    fig.Fill(CircleMask(cx - 5, y0 + 28, 1.3f), pal::Night());
    fig.Fill(CircleMask(cx + 5, y0 + 28, 1.3f), pal::Night());
    // A disc minus the same disc 1.5 pixels higher leaves a thin crescent along its lower rim.
    fig.Fill(CMask::Subtract(CircleMask(cx, y0 + 32, 4.2f), CircleMask(cx, y0 + 30.5f, 4.2f)), pal::Night(), 0.8f);
    if (p.glasses) {
      fig.Fill(RingMask(cx - 5.5f, y0 + 28, 3.6f, 1.1f), pal::Night());
      fig.Fill(RingMask(cx + 5.5f, y0 + 28, 3.6f, 1.1f), pal::Night());
      fig.Fill(LineMask(cx - 2, y0 + 28, cx + 2, y0 + 28, 1.0f), pal::Night());
    }
    // The figure stays inside its tile.
    fig.ClipTo(tileMask);
    c.Draw(fig, 0, 0);
  }
  return c;
}

// ---------------------------------------------------------------- small pieces

CCanvas Masthead(CTypesetter& type) {
  const int w = 260, h = 64;
  CCanvas c(w, h);
  const TextStyle logo{Face::SANS_BOLD, 44, 5};
  // The title is rendered into a mask once and filled twice: first as an offset, blurred shadow,
  // then with a vertical gradient.
  const CMask m = type.Render(logo, "VETRA", 130, 44, Align::CENTER);
  c.Fill(m.Shifted(2, 2).Blurred(1.5f), pal::Night(), 0.35f);
  c.Fill(m, Linear(0, 12, 0, 44, {{0, pal::Heading()}, {1, Mix(pal::Heading(), pal::Night(), 0.4f)}}));
  c.Fill(RectMask(Box{20, 50, 240, 53}), Linear(20, 0, 240, 0, {{0, pal::Ember()}, {0.5f, pal::Amber()}, {1, pal::Magenta()}}));
  type.Draw(c, TextStyle{Face::SANS_BOLD, 8, 2.5f}, "ISSUE 01  \u00B7  WINTER 2026", 130, 62, pal::Muted(), Align::CENTER);
  return c;
}

CCanvas Thumbnail(CTypesetter& type) {
  // The frame is drawn after resizing so it stays one pixel wide.
  CCanvas c = IntroCoverCanvas(type).Resized(160, 120);
  Frame(c);
  return c;
}

}  // namespace

// Returns each picture with its file name and export options. The five that draw their own frame
// use Opaque; the other five, whose canvases are made without a background colour, use OnPaper.
std::vector<Picture> ArticlePictures(CTypesetter& type) {
  std::vector<Picture> out;
  out.push_back({"fractal.png", Fractal(), Opaque()});
  out.push_back({"landscp.png", Landscape(), Opaque()});
  out.push_back({"tracker.png", Tracker(type), Opaque()});
  out.push_back({"waveform.png", Waveform(type), Opaque()});
  out.push_back({"thumb.png", Thumbnail(type), Opaque()});
  out.push_back({"panelmap.png", PanelMap(type), OnPaper()});
  out.push_back({"pagesrc.png", PageSource(type), OnPaper()});
  out.push_back({"geomart.png", Geometric(), OnPaper()});
  out.push_back({"editors.png", Editors(), OnPaper()});
  out.push_back({"masthead.png", Masthead(type), OnPaper()});
  return out;
}
