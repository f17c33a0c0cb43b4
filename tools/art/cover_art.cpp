// The covers: the intro cover (masthead, issue line, a synthwave landscape and the
// cover lines) and the outro cover (thanks and credits over a plasma).
#include <cmath>

#include "art/noise.h"
#include "art/palette.h"
#include "art/pictures.h"
#include "art/shapes.h"

namespace {

// All cover layouts use absolute pixel positions in this 640 by 480 space.
constexpr int COVER_WIDTH = 640, COVER_HEIGHT = 480;
// The y where sky meets the grid floor; ridges, grid lines and haze are placed relative to it.
constexpr float HORIZON = 300;

// A thick outline around a glyph mask.
CMask Outline(const CMask& m, float r) { return m.Blurred(r).Scaled(3.5f); }

// The same seed always yields the same star field. fade runs from 1 at the top to 0 at maxY. Stars
// whose size draw exceeds 0.93 also get a soft glow and a 6-pixel cross.
void Stars(CCanvas& c, uint64_t seed, int count, float maxY) {
  CRandom rnd(seed);
  for (int i = 0; i < count; ++i) {
    const float x = rnd.Range(0, COVER_WIDTH), y = rnd.Range(0, maxY);
    const float size = rnd.Unit();
    const float fade = 1.0f - y / maxY;
    const float a = (0.35f + 0.65f * rnd.Unit()) * fade;
    if (size > 0.93f) {
      c.Fill(CircleMask(x, y, 1.3f).Blurred(1.5f), pal::Sky(), a * 0.6f);
      c.Fill(LineMask(x - 3, y, x + 3, y, 0.6f), RgbF{1, 1, 1}, a * 0.8f);
      c.Fill(LineMask(x, y - 3, x, y + 3, 0.6f), RgbF{1, 1, 1}, a * 0.8f);
    }
    c.Fill(CircleMask(x, y, 0.45f + size * 0.5f), RgbF{1, 1, 1}, a);
  }
}

// The gradient ends at the horizon, so everything below it takes the last stop; Grid later paints
// over that area.
void Sky(CCanvas& c) {
  c.FillAll(Linear(0, 0, 0, HORIZON,
                   {{0, Mix(pal::Night(), RgbF{0, 0, 0}, 0.3f)},
                    {0.45f, Mix(pal::Chrome(), RgbF{0.25f, 0.05f, 0.35f}, 0.5f)},
                    {0.8f, Mix(pal::Magenta(), pal::Night(), 0.35f)},
                    {1, Mix(pal::Ember(), pal::Amber(), 0.3f)}}));
}

// Layers run from a wide soft magenta glow, to a tighter amber glow, to the slit disc on top.
void Sun(CCanvas& c, float cx, float cy, float r) {
  c.Fill(CircleMask(cx, cy, r * 1.25f).Blurred(24), pal::Magenta(), 0.5f);
  c.Fill(CircleMask(cx, cy, r).Blurred(10), pal::Amber(), 0.35f);
  CMask sun = CircleMask(cx, cy, r);
  // Slits across the lower half, widening towards the horizon.
  for (int i = 0; i < 7; ++i) {
    // Slits start 0.3r above the centre and step down by 0.15r, each 1.5 px taller than the last.
    // For r 104 and cy 262, the first slit is at 230.8 and 1.8 tall, and the seventh is at 324.4
    // and 10.8 tall. Each rectangle reaches 2 px past the disc on both sides.
    const float y = cy - r * 0.3f + static_cast<float>(i) * r * 0.15f;
    const float h = 1.8f + static_cast<float>(i) * 1.5f;
    sun = CMask::Subtract(sun, RectMask(Box{cx - r - 2, y, cx + r + 2, y + h}));
  }
  c.Fill(sun, Linear(0, cy - r, 0, cy + r,
                     {{0, Lighten(pal::Amber(), 0.55f)}, {0.4f, pal::Amber()},
                      {0.75f, pal::Ember()}, {1, pal::Magenta()}}));
}

// A ridge of hills as a polygon from the horizon up.
void Ridge(CCanvas& c, uint32_t seed, float base, float amp, float scale, const Paint& fill,
           RgbF rim, float rimAlpha) {
  // The polygon starts and ends 2 px below the horizon and beyond both side edges. The filled
  // shape therefore touches both edges and its base sits under the grid.
  std::vector<Point2> pts;
  pts.push_back({-2, HORIZON + 2});
  for (int x = -2; x <= COVER_WIDTH + 2; x += 2) {
    const float fx = static_cast<float>(x);
    const float n = Fbm(fx * scale, 0.5f, seed, 5);
    // For values in 0..1, raising to 1.6 lowers small values more than large ones (0.5 becomes
    // about 0.33). This sharpens peaks against flatter valleys.
    const float peak = std::pow(n, 1.6f);
    pts.push_back({fx, base - peak * amp});
  }
  pts.push_back({COVER_WIDTH + 2.0f, HORIZON + 2});
  const CMask m = PolygonMask(pts);
  c.Fill(m, fill);
  // Light on the ridge line from the sun.
  std::vector<Point2> line(pts.begin() + 1, pts.end() - 1);
  // The polyline drops the two base corners, so the stroke follows only the crest. Intersecting
  // with the hill mask keeps just the stroke's inner half.
  c.Fill(CMask::Intersect(PolylineMask(line, 1.6f), m), rim, rimAlpha);
}

void Grid(CCanvas& c) {
  c.Fill(RectMask(Box{0, HORIZON, COVER_WIDTH, COVER_HEIGHT}),
         Linear(0, HORIZON, 0, COVER_HEIGHT,
                {{0, Mix(pal::Magenta(), pal::Night(), 0.55f)}, {0.25f, pal::Night()},
                 {1, Mix(pal::Night(), RgbF{0, 0, 0}, 0.4f)}}));
  // Starts empty; the first Union then takes its bounds from the new line.
  CMask lines;
  const float vx = 320;
  for (int k = -16; k <= 16; ++k) {
    const float bx = vx + static_cast<float>(k) * 70.0f;
    // Each line runs from near the vanishing point at (320, HORIZON) to a foot bx, with feet
    // spaced 70 px apart. The start x keeps only 2% of the foot's offset; for k 16, the foot is at
    // 1440 and the start at 342.4. Feet off the canvas still produce lines that cross the visible
    // floor.
    lines = CMask::Union(lines, LineMask(vx + (bx - vx) * 0.02f, HORIZON + 1, bx, COVER_HEIGHT + 4, 1.3f));
  }
  for (int i = 1; i <= 14; ++i) {
    const float t = static_cast<float>(i) / 14.0f;
    // Squaring t packs lines near the horizon: i 1 lands at about 302.9, and i 14 at 482, just
    // past the bottom edge. Line width grows from 0.9 towards 2.1.
    const float y = HORIZON + 2 + (COVER_HEIGHT - HORIZON) * t * t;
    lines = CMask::Union(lines, LineMask(-4, y, COVER_WIDTH + 4, y, 0.9f + t * 1.2f));
  }
  // Fade the grid into the haze at the horizon.
  const Paint haze = Linear(0, HORIZON, 0, HORIZON + 90,
                            {{0, pal::Magenta(), 0.0f}, {1, pal::Magenta(), 1.0f}});
  // A blurred copy is drawn first as a glow, with the haze alpha rising from 0 at the horizon to 1
  // 90 px lower. The sharp lines follow on top, starting at alpha 0.1.
  c.Fill(lines.Blurred(3), haze, 0.9f);
  c.Fill(lines, Linear(0, HORIZON, 0, HORIZON + 90,
                       {{0, Lighten(pal::Magenta(), 0.4f), 0.1f}, {1, Lighten(pal::Magenta(), 0.4f), 1}}));
  // Haze along the horizon.
  c.Fill(RectMask(Box{0, HORIZON - 12, COVER_WIDTH, HORIZON + 16}),
         Linear(0, HORIZON - 12, 0, HORIZON + 16,
                {{0, pal::Amber(), 0}, {0.45f, pal::Ember(), 0.45f}, {1, pal::Magenta(), 0}}));
}

// Big chrome lettering: sky above a hard horizon line, sunset below.
void ChromeTitle(CCanvas& c, CTypesetter& type, const TextStyle& style, const char* text, float cx,
                 float baseline) {
  // The glyph mask is rendered once and reused for every layer: glow, offset shadow outline, dark
  // outline, gradient fill and rim.
  const CMask m = type.Render(style, text, cx, baseline, Align::CENTER);
  // The fill gradient spans the cap height, from the top of the capitals down to the baseline.
  const float top = baseline - type.CapHeight(style);
  const float h = baseline - top;
  Glow(c, m, 14, pal::Magenta(), 0.6f);
  c.Fill(Outline(m, 2.2f).Shifted(3, 4), RgbF{0, 0, 0}, 0.6f);
  c.Fill(Outline(m, 2.2f), pal::Night());
  // Stops at 0.52 and 0.53 create a near-hard break just above the middle of the letters. The
  // later rim layer keeps only the top 2 px of each stroke, because it subtracts the mask moved 2
  // px down.
  c.Fill(m, Linear(0, top, 0, baseline,
                   {{0, RgbF{1, 1, 1}}, {0.3f, Lighten(pal::Sky(), 0.55f)}, {0.52f, pal::Sky()},
                    {0.53f, Mix(pal::Chrome(), pal::Night(), 0.3f)}, {0.6f, pal::Heading()},
                    {0.8f, pal::Magenta()}, {1, Lighten(pal::Amber(), 0.3f)}}));
  // A bright rim along the top of the letters.
  c.Fill(CMask::Subtract(m, m.Shifted(0, 2)), RgbF{1, 1, 1}, 0.5f);
  (void)h;
}

void ShadowedText(CCanvas& c, CTypesetter& type, const TextStyle& s, const char* text, float x,
                  float y, const Paint& paint, Align align = Align::LEFT) {
  const CMask m = type.Render(s, text, x, y, align);
  // The shadow is the mask blurred and boosted to 2.5 without any offset, so it rings the text
  // evenly.
  c.Fill(m.Blurred(2.0f).Scaled(2.5f), RgbF{0, 0, 0}, 0.75f);
  c.Fill(m, paint);
}

// A cover line: a kicker in a coloured tag, a two-line headline and a line of deck.
void CoverLine(CCanvas& c, CTypesetter& type, float x, float y, const char* kicker,
               const char* head, const char* head2, const char* deck, RgbF tag, Align align) {
  const TextStyle kickerStyle{Face::SANS_BOLD, 10, 1.5f};
  const TextStyle headStyle{Face::SANS_BOLD, 19, 0.3f};
  const TextStyle deckStyle{Face::SANS, 11, 0.1f};
  // The tag is the kicker's width plus 12, which leaves 6 px each side to match the text start at
  // kx + 6. With RIGHT alignment, the tag ends at x.
  const float kw = type.Width(kickerStyle, kicker) + 12;
  const float kx = align == Align::RIGHT ? x - kw : x;
  // The tag extends from 12 px above to 4 px below the kicker baseline.
  const Box t{kx, y - 12, kx + kw, y + 4};
  c.Fill(RoundRectMask(t, 2).Shifted(1, 2).Blurred(1.5f), RgbF{0, 0, 0}, 0.6f);
  c.Fill(RoundRectMask(t, 2), tag);
  type.Draw(c, kickerStyle, kicker, kx + 6, y, pal::Night());
  // The headline baselines sit 25 and 48 px below the kicker, and the deck sits 66 px below it.
  ShadowedText(c, type, headStyle, head, x, y + 25, Solid(RgbF{1, 1, 1}), align);
  ShadowedText(c, type, headStyle, head2, x, y + 48, Solid(RgbF{1, 1, 1}), align);
  ShadowedText(c, type, deckStyle, deck, x, y + 66, Solid(Lighten(pal::Sky(), 0.5f)), align);
}

CCanvas IntroCover(CTypesetter& type, const MagazineLook& look) {
  // Layers are drawn back to front, and each one covers the layers before it.
  CCanvas c(COVER_WIDTH, COVER_HEIGHT, pal::Night());
  Sky(c);
  // Stars stop 40 px above the horizon. Because the seed includes look.seed, each look gets its
  // own star field.
  Stars(c, 0x5EED01 + look.seed, 170, HORIZON - 40);
  Sun(c, 320, 262, 104);
  Ridge(c, 11 + look.seed, HORIZON - 8, 120, 0.006f,
        Linear(0, 180, 0, HORIZON, {{0, Mix(pal::Magenta(), pal::Night(), 0.55f)}, {1, Mix(pal::Magenta(), pal::Night(), 0.75f)}}),
        pal::Amber(), 0.5f);
  // The near ridge sits 1 px below the horizon and is drawn over the far ridge.
  Ridge(c, 23 + look.seed * 7, HORIZON + 1, 70, 0.011f,
        Linear(0, 220, 0, HORIZON, {{0, Mix(pal::Night(), pal::Chrome(), 0.5f)}, {1, pal::Night()}}),
        Lighten(pal::Magenta(), 0.3f), 0.7f);
  // The grid comes after the ridges, so its horizon haze overlaps their bases.
  Grid(c);

  // Issue line across the top.
  const TextStyle issue{Face::SANS_BOLD, 10, 2.6f};
  // A dark strip behind the issue line fades from alpha 0.55 to 0.
  c.Fill(RectMask(Box{0, 0, COVER_WIDTH, 26}), Linear(0, 0, 0, 26, {{0, RgbF{0, 0, 0}, 0.55f}, {1, RgbF{0, 0, 0}, 0.0f}}));
  type.Draw(c, issue, look.issue, 24, 19, pal::Amber());
  type.Draw(c, issue, look.date, 616, 19, pal::Amber(), Align::RIGHT);
  const FittedText tagline = FitLine(type, TextStyle{Face::SANS_OBLIQUE, 10, 1.0f}, look.tagline, 360, SMALL_PRINT);
  // Only the first fitted line of the tagline is drawn.
  type.Draw(c, tagline.style, tagline.lines.front(), 320, 19, Lighten(pal::Sky(), 0.5f), Align::CENTER);

  // The title: a long one on up to three lines, the last on the same baseline.
  const FittedText title = FitText(type, TextStyle{Face::SANS_BOLD, 118, 6}, look.title, 600, 118, 3, 16);
  // The first baseline is raised by one size for each extra line, so the last line always sits at
  // 130. For example, two lines at size 100 land at 30 and 130.
  float baseline = 130 - title.style.size * float(title.lines.size() - 1);
  for (const std::string& line : title.lines) {
    ChromeTitle(c, type, title.style, line.c_str(), 322, baseline);
    baseline += title.style.size;
  }
  // Without cover lines, the cover ends after the optional author lines.
  if (!look.coverLines) {
    if (!look.author.empty()) {
      const FittedText author = FitText(type, TextStyle{Face::SANS_BOLD, 16, 1.0f}, look.author, 560, 34, 2, 8);
      // As with the title, the last author line lands on baseline 457.
      float y = 457 - author.style.size * float(author.lines.size() - 1);
      for (const std::string& line : author.lines) {
        ShadowedText(c, type, author.style, line.c_str(), 320, y, Solid(RgbF{1, 1, 1}), Align::CENTER);
        y += author.style.size;
      }
    }
    return c;
  }

  CoverLine(c, type, 26, 178, "HOW TO", "Make your own", "magazine", "page files, pictures, fonts",
            pal::Amber(), Align::LEFT);
  CoverLine(c, type, 614, 178, "MUSIC", "Four new tunes", "in this issue", "tracker modules to read by",
            pal::Teal(), Align::RIGHT);

  // The lower band: more inside, and a barcode.
  c.Fill(RectMask(Box{0, 418, COVER_WIDTH, COVER_HEIGHT}), Linear(0, 418, 0, COVER_HEIGHT, {{0, RgbF{0, 0, 0}, 0}, {0.4f, RgbF{0, 0, 0}, 0.55f}, {1, RgbF{0, 0, 0}, 0.75f}}));
  const TextStyle inside{Face::SANS_BOLD, 12, 0.8f};
  const char* items[] = {"FRACTALS BY HAND", "THE PANEL EXPLAINED", "MEET THE EDITORS"};
  // Items are separated by amber dots. Each dot sits 11 px past the previous item, and the next
  // item starts 22 px after that item ends.
  float x = 26;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      c.Fill(CircleMask(x + 11, 452, 2.6f), pal::Amber());
      x += 22;
    }
    ShadowedText(c, type, inside, items[i], x, 457, Solid(RgbF{1, 1, 1}));
    x += type.Width(inside, items[i]);
  }
  // Barcode with the issue number.
  const Box code{552, 428, 616, 470};
  // The white box is filled first, and the bars are drawn on it in Night.
  c.Fill(RectMask(code), RgbF{1, 1, 1});
  // The seed is fixed rather than taken from look.seed, so every cover gets the same bar pattern.
  CRandom rnd(0xBA7C0DE);
  float bx = 556;
  while (bx < 612) {
    // Each bar and each gap is 0.8 px plus a whole multiple of 0.8 drawn from rnd. The last bar is
    // clipped at 612.
    const float w = 0.8f + std::floor(rnd.Unit() * 3.0f) * 0.8f;
    c.Fill(RectMask(Box{bx, 431, std::min(bx + w, 612.0f), 460}), pal::Night());
    bx += w + 0.8f + std::floor(rnd.Unit() * 2.0f) * 0.8f;
  }
  type.Draw(c, TextStyle{Face::MONO, 7}, "0 26 01", 584, 468, pal::Night(), Align::CENTER);
  return c;
}

// A classic plasma, coloured from the palette and kept dark so that text reads on it.
void Plasma(CCanvas& c) {
  // The ramp begins and ends with Night, so the wrap at the fractional part joins without a seam.
  const std::vector<Stop> ramp = {{0, pal::Night()},
                                  {0.3f, Mix(pal::Heading(), pal::Night(), 0.3f)},
                                  {0.55f, Mix(pal::Magenta(), pal::Night(), 0.35f)},
                                  {0.75f, Mix(pal::Ember(), pal::Night(), 0.3f)},
                                  {0.9f, Mix(pal::Teal(), pal::Night(), 0.4f)},
                                  {1, pal::Night()}};
  c.FillAll([&](float x, float y) {
    const float u = x / COVER_WIDTH, v = y / COVER_HEIGHT;
    // Sums four sines: two plane waves and two rings centred near (0.3, 0.7) and (0.8, 0.2). The
    // total lies in -4..4.
    float p = std::sin(u * 9.0f + 1.3f) + std::sin(v * 7.0f + u * 3.0f) +
              std::sin(std::sqrt((u - 0.3f) * (u - 0.3f) * 80 + (v - 0.7f) * (v - 0.7f) * 60)) +
              std::sin(std::sqrt((u - 0.8f) * (u - 0.8f) * 50 + (v - 0.2f) * (v - 0.2f) * 90) + 2.0f);
    // Maps -4..4 onto 0..1. The fractional part below then sends 1 back to 0.
    p = p * 0.125f + 0.5f;
    return Sample(ramp, p - std::floor(p));
  });
}

CCanvas OutroCover(CTypesetter& type, const MagazineLook& look) {
  CCanvas c(COVER_WIDTH, COVER_HEIGHT, pal::Night());
  Plasma(c);
  // A vignette to pull the eye to the middle.
  c.FillAll(Radial(320, 240, 420, {{0, RgbF{0, 0, 0}, 0}, {0.6f, RgbF{0, 0, 0}, 0.15f}, {1, RgbF{0, 0, 0}, 0.7f}}, 330));
  Sun(c, 320, 132, 56);

  // The card that holds the credits.
  const Box card{110, 200, 530, 430};
  // The shadow is offset 6 px down and blurred, then the card is drawn at 0.82 with an amber
  // outline on top.
  c.Fill(RoundRectMask(card, 10).Shifted(0, 6).Blurred(10), RgbF{0, 0, 0}, 0.7f);
  c.Fill(RoundRectMask(card, 10), pal::Night(), 0.82f);
  c.Fill(RoundRectOutline(card, 10, 1.2f), pal::Amber(), 0.7f);

  ChromeTitle(c, type, TextStyle{Face::SANS_BOLD, 40, 3}, "THANKS", 320, 248);
  type.Draw(c, TextStyle{Face::SANS_BOLD, 14, 4}, "FOR READING", 320, 274, pal::Amber(), Align::CENTER);
  c.Fill(LineMask(200, 290, 440, 290, 1), pal::Amber(), 0.5f);

  struct Credit {
    const char* role;
    const char* who;
  };
  // credits[0] points into this string, so it is declared first and outlives the array.
  const std::string words = look.author.empty() ? "the Vetra editors" : look.author;
  const Credit credits[] = {
      {"words", words.c_str()},
      {"pictures", "drawn by vetra-mag art, line by line"},
      {"music", "four tracker tunes made for this issue"},
      {"type", "DejaVu Sans and Sans Mono"},
      {"built with", "vetra-mag"},
  };
  const TextStyle roleStyle{Face::CONDENSED_BOLD, 10, 1.2f};
  const TextStyle whoStyle{Face::SANS, 11};
  float y = 314;
  for (const Credit& cr : credits) {
    // Roles are right-aligned at 262 and names left-aligned at 274, which leaves a 12 px gutter.
    type.Draw(c, roleStyle, cr.role, 262, y, pal::Teal(), Align::RIGHT);
    // Up to the card's inner edge.
    const FittedText who = FitLine(type, whoStyle, cr.who, card.x1 - 10 - 274, SMALL_PRINT);
    type.Draw(c, who.style, who.lines.front(), 274, y, pal::Label());
    // The five credit baselines run from 314 to 390.
    y += 19;
  }
  // The closing line depends on whether the look has cover lines.
  type.Draw(c, TextStyle{Face::SANS_OBLIQUE, 10, 0.5f}, look.coverLines ? "see you in issue 02" : "see you in the next issue", 320, 458,
            Lighten(pal::Sky(), 0.4f), Align::CENTER);
  const FittedText title = FitLine(type, TextStyle{Face::SANS_BOLD, 12, 5}, look.title, 600, SMALL_PRINT);
  type.Draw(c, title.style, title.lines.front(), 320, 30, pal::Amber(), Align::CENTER);
  return c;
}

}  // namespace

// Renders the intro cover with a default-constructed look.
CCanvas IntroCoverCanvas(CTypesetter& type) { return IntroCover(type, MagazineLook{}); }

// Returns the intro cover first and the outro cover second, both with default export options.
std::vector<Picture> CoverPictures(CTypesetter& type, const MagazineLook& look) {
  std::vector<Picture> out;
  out.push_back({"s_cover.png", IntroCover(type, look), ExportOptions{}});
  out.push_back({"s_endcov.png", OutroCover(type, look), ExportOptions{}});
  return out;
}
