// The reader's panel: chrome header with five buttons and the editors' tab, the
// title and page-number strips, the paper reading area and the footer; and the
// pictures laid over it: the lit buttons and the exit prompt.
#include <algorithm>
#include <cmath>
#include <string>

#include "art/noise.h"
#include "art/palette.h"
#include "art/pictures.h"
#include "art/shapes.h"
#include "format/panel_layout.h"

namespace {

constexpr int HEADER_END = 72;                    // last chrome row above the reading area
constexpr int READ_TOP = READING_AREA_TOP;        // the page sprite's first row
constexpr int READ_BOTTOM = READING_AREA_BOTTOM;  // its last row
constexpr int FOOTER_TOP = READ_BOTTOM + 1;

enum class Icon { NONE, NOTES, QUESTION, LINES, ARROW, POWER };

// A button: its face fills the reader's clickable area (inclusive pixel bounds);
// its label plate starts one pixel inside the highlight's corner, so that the
// highlight picture (which starts at that corner) holds all that lights up.
struct Button {
  const char* label;
  const char* picture;  // highlight picture, or nullptr for none
  int l, t, r, b;       // face, inclusive
  int hx, hy;           // highlight position on the screen
  Icon icon;
};

// A button whose face is the hot area of `code`, less `trimLeft` and
// `trimRight` columns where it meets a neighbour.
Button MakeButton(const char* label, const char* picture, int code, PanelPlace highlight, Icon icon,
                  int trimLeft = 0, int trimRight = 0) {
  const HotArea& a = HotAreaOf(code);
  return Button{label, picture, a.left + trimLeft, a.top, a.right - trimRight, a.bottom,
                highlight.x, highlight.y, icon};
}

const Button MUSIC_BUTTON = MakeButton("MUSIC", "s_msx.png", HIT_MUSIC, MUSIC_HIGHLIGHT_AT, Icon::NOTES);
const Button HELP_BUTTON = MakeButton("HELP", "s_help.png", HIT_HELP, HELP_HIGHLIGHT_AT, Icon::QUESTION);
const Button MENU_BUTTON = MakeButton("MENU", "s_menu.png", HIT_MENU, MENU_HIGHLIGHT_AT, Icon::LINES);
// Back and exit meet at column 503, which belongs to neither; it stays a seam.
const Button BACK_BUTTON = MakeButton("BACK", "s_back.png", HIT_BACK, BACK_HIGHLIGHT_AT, Icon::ARROW, 0, 1);
const Button EXIT_BUTTON = MakeButton("EXIT", nullptr, HIT_EXIT, {0, 0}, Icon::POWER, 1, 0);

// The exit prompt picture's place and size.
constexpr int PROMPT_X = EXIT_PROMPT_AT.x, PROMPT_Y = EXIT_PROMPT_AT.y, PROMPT_W = PANEL_WIDTH - PROMPT_X,
              PROMPT_H = 16;

Box FaceBox(const Button& b) { return Pixels(b.l, b.t, b.r, b.b); }

Box PlateBox(const Button& b) {
  if (!b.picture) return Box{521, 6, 597, 34};
  return Box{static_cast<float>(b.hx + 1), static_cast<float>(b.hy + 1),
             static_cast<float>(b.r + 1 - 3), static_cast<float>(b.b + 1) - 2.5f};
}

const TextStyle LABEL_STYLE{Face::SANS_BOLD, 10, 0.6f};

void DrawIcon(CCanvas& c, CTypesetter& type, Icon icon, float cx, float cy, RgbF col) {
  switch (icon) {
    case Icon::NONE:
      break;
    case Icon::NOTES: {
      // Two beamed eighth notes.
      c.Fill(EllipseMask(cx - 3.2f, cy + 3.6f, 2.4f, 1.8f), col);
      c.Fill(EllipseMask(cx + 3.4f, cy + 2.6f, 2.4f, 1.8f), col);
      c.Fill(LineMask(cx - 1.2f, cy + 3.4f, cx - 1.2f, cy - 4.6f, 1.2f), col);
      c.Fill(LineMask(cx + 5.4f, cy + 2.4f, cx + 5.4f, cy - 5.6f, 1.2f), col);
      c.Fill(PolygonMask({{cx - 1.8f, cy - 5.2f}, {cx + 6.0f, cy - 6.4f}, {cx + 6.0f, cy - 4.2f},
                          {cx - 1.8f, cy - 3.0f}}),
             col);
      break;
    }
    case Icon::QUESTION: {
      c.Fill(RingMask(cx, cy, 5.0f, 1.4f), col);
      type.Draw(c, TextStyle{Face::SANS_BOLD, 9}, "?", cx + 0.5f, cy + 3.5f, col, Align::CENTER);
      break;
    }
    case Icon::LINES:
      for (int i = -1; i <= 1; ++i)
        c.Fill(LineMask(cx - 3.5f, cy + 3.5f * i, cx + 3.5f, cy + 3.5f * i, 1.6f), col);
      break;
    case Icon::ARROW:
      c.Fill(PolygonMask({{cx - 5.5f, cy}, {cx - 0.5f, cy - 5.0f}, {cx - 0.5f, cy - 2.0f},
                          {cx + 5.0f, cy - 2.0f}, {cx + 5.0f, cy + 2.0f}, {cx - 0.5f, cy + 2.0f},
                          {cx - 0.5f, cy + 5.0f}}),
             col);
      break;
    case Icon::POWER: {
      // A ring open at the top with a bar through the gap.
      const CMask ring = RingMask(cx, cy + 0.5f, 5.0f, 1.6f);
      const CMask gap = PolygonMask({{cx - 2.6f, cy - 7}, {cx + 2.6f, cy - 7}, {cx, cy + 0.5f}});
      c.Fill(CMask::Subtract(ring, gap.Blurred(0.4f)), col);
      c.Fill(LineMask(cx, cy - 5.5f, cx, cy - 0.5f, 1.6f), col);
      break;
    }
  }
}

void DrawButton(CCanvas& c, CTypesetter& type, const Button& btn, bool lit) {
  const Box face = FaceBox(btn);
  const float radius = 5;
  const CMask faceMask = RoundRectMask(face, radius);
  DropShadow(c, faceMask, 0, 2, 2.0f, pal::Night(), 0.75f);
  c.Fill(faceMask, Linear(0, face.y0, 0, face.y1,
                          {{0, Mix(pal::Steel(), pal::SteelHi(), 0.45f)}, {0.5f, pal::Steel()},
                           {1, Mix(pal::Steel(), pal::Chrome(), 0.45f)}}));
  Bevel(c, face, radius, 2.5f, RgbF{1, 1, 1}, pal::Night(), 0.55f);
  c.Fill(RoundRectOutline(face, radius, 1.0f), pal::Night(), 0.85f);

  const Box plate = PlateBox(btn);
  const CMask plateMask = RoundRectMask(plate, 3);
  if (lit) {
    c.Fill(plateMask, Linear(0, plate.y0, 0, plate.y1,
                             {{0, Lighten(pal::Amber(), 0.45f)}, {0.55f, pal::Amber()},
                              {1, Mix(pal::Amber(), pal::Ember(), 0.5f)}}));
    // A warm light from the middle of the plate.
    const float cx = (plate.x0 + plate.x1) * 0.5f, cy = (plate.y0 + plate.y1) * 0.5f;
    c.Fill(plateMask, Radial(cx, cy, plate.Width() * 0.5f,
                             {{0, RgbF{1, 0.97f, 0.85f}, 0.55f}, {1, pal::Amber(), 0}},
                             plate.Height() * 0.6f));
  } else {
    c.Fill(plateMask, Linear(0, plate.y0, 0, plate.y1,
                             {{0, Mix(pal::Night(), pal::Chrome(), 0.3f)}, {1, pal::Chrome()}}));
  }
  Bevel(c, plate, 3, 1.5f, RgbF{1, 1, 1}, pal::Night(), lit ? 0.45f : 0.6f, true);

  // The label (and, where the face has room, the icon) inside the plate.
  const float cap = type.CapHeight(LABEL_STYLE);
  const float px = (plate.x0 + plate.x1) * 0.5f;
  const float baseline = std::round((plate.y0 + plate.y1) * 0.5f + cap * 0.5f);
  const RgbF labelCol = lit ? pal::Night() : pal::Label();
  if (!lit) {
    const CMask glyphs = type.Render(LABEL_STYLE, btn.label, px, baseline, Align::CENTER);
    c.Fill(glyphs.Shifted(0, 1), pal::Night(), 0.9f);
  }
  type.Draw(c, LABEL_STYLE, btn.label, px, baseline, labelCol, Align::CENTER);

  // The icon sits on the casing to the plate's left, where it never changes.
  const float iconX = (face.x0 + plate.x0) * 0.5f + 0.5f;
  const float iconY = (plate.y0 + plate.y1) * 0.5f;
  if (plate.x0 - face.x0 >= 11) {
    DrawIcon(c, type, btn.icon, iconX + 0.5f, iconY + 1.0f, pal::Night());
    DrawIcon(c, type, btn.icon, iconX, iconY, Lighten(pal::Label(), 0.2f));
  }
}


void DrawEditorsTab(CCanvas& c, CTypesetter& type) {
  // The hot corner: a tab hanging from the top edge.
  const HotArea& corner = HotAreaOf(HIT_CORNER);
  const Box tab{static_cast<float>(corner.left), -6, PANEL_WIDTH + 6, static_cast<float>(corner.bottom + 1)};
  const CMask m = RoundRectMask(tab, 5);
  DropShadow(c, m, 0, 1, 1.5f, pal::Night(), 0.8f);
  c.Fill(m, Linear(0, 0, 0, 14, {{0, Lighten(pal::Amber(), 0.2f)}, {1, pal::Amber()}}));
  Bevel(c, tab, 5, 1.5f, RgbF{1, 1, 1}, pal::Ember(), 0.5f);
  type.Draw(c, TextStyle{Face::CONDENSED_BOLD, 8, 0.2f}, "editors", 620, 10, pal::Night(),
            Align::CENTER);
}

void DrawMasthead(CCanvas& c, CTypesetter& type, const MagazineLook& look) {
  // Between the help button and the menu button, less room for the rules; a
  // long name on two lines.
  const FittedText name = FitText(type, TextStyle{Face::SANS_BOLD, 24, 3.5f}, look.title,
                                  static_cast<float>(MENU_BUTTON.l - HELP_BUTTON.r - 12), 24, 2, MASTHEAD_SMALLEST);
  const TextStyle& logo = name.style;
  const float cx = 249.5f, baseline = 33;
  const CMask m = LinesMask(type, name, cx, baseline, Align::CENTER);
  Glow(c, m, 5.0f, pal::Ember(), 0.45f);
  c.Fill(m.Shifted(1, 2), pal::Night(), 0.9f);
  const float top = baseline - logo.size * float(name.lines.size() - 1) - type.CapHeight(logo);
  c.Fill(m, Linear(0, top, 0, baseline,
                   {{0, Lighten(pal::Amber(), 0.55f)}, {0.45f, pal::Amber()},
                    {1, Mix(pal::Amber(), pal::Ember(), 0.7f)}}));
  // Thin rules either side of a name on one line, where the buttons leave room.
  if (name.lines.size() > 1) return;
  const float w = type.Width(logo, name.lines.front()) * 0.5f;
  const float room = std::min(cx - static_cast<float>(HELP_BUTTON.r), static_cast<float>(MENU_BUTTON.l) - cx);
  if (w + 13 > room) return;
  for (int side : {-1, 1}) {
    const float x0 = cx + side * (w + 5), x1 = cx + side * (w + 13);
    c.Fill(LineMask(x0, baseline - 6.5f, x1, baseline - 6.5f, 1.0f), pal::Amber(), 0.7f);
    c.Fill(CircleMask(x1 + side * 3, baseline - 6.5f, 1.4f), pal::Amber(), 0.8f);
  }
}

// A sunken paper field; the strip inside it stays flat paper for the reader's text.
void DrawStripField(CCanvas& c, const Box& field) {
  const CMask m = RoundRectMask(field, 3);
  c.Fill(m, pal::Paper());
  Bevel(c, field, 3, 2.0f, RgbF{1, 1, 1}, pal::Night(), 0.8f, true);
}

void DrawHeader(CCanvas& c, CTypesetter& type, const MagazineLook& look) {
  // Chrome with a faint brushed grain and a soft light behind the masthead.
  CCanvas chrome(PANEL_WIDTH, HEADER_END + 1);
  chrome.FillAll(Linear(0, 0, 0, HEADER_END,
                        {{0, pal::ChromeHi()}, {0.55f, pal::Chrome()},
                         {1, Mix(pal::Chrome(), pal::Night(), 0.5f)}}));
  chrome.Map([](int x, int y, RgbF col) {
    const float g = (Fbm(static_cast<float>(x) * 0.01f, static_cast<float>(y) * 0.9f, 7u, 3) - 0.5f) * 0.05f;
    return RgbF{col.r + g, col.g + g, col.b + g * 1.3f};
  });
  c.Draw(chrome, 0, 0);
  c.Fill(RectMask(Box{0, 0, PANEL_WIDTH, 44}),
         Radial(249, 22, 120, {{0, pal::Magenta(), 0.22f}, {1, pal::Magenta(), 0}}, 40));
  // Hairline highlight on the very top.
  c.Fill(RectMask(Box{0, 0, PANEL_WIDTH, 1}), pal::SteelHi(), 0.5f);

  DrawMasthead(c, type, look);

  // Strips for the title (40..449 x 44..57) and the page number (590..639 x 44..57).
  // A small page mark before the title.
  const Box sheet{16, 44, 28, 58};
  c.Fill(RoundRectMask(sheet.Moved(1, 1), 1.5f), pal::Night(), 0.8f);
  c.Fill(RoundRectMask(sheet, 1.5f), pal::Paper());
  for (int i = 0; i < 4; ++i)
    c.Fill(RectMask(Box{18, 47.0f + i * 2.6f, i == 3 ? 23.0f : 26.0f, 48.0f + i * 2.6f}),
           pal::Muted(), 0.9f);
  c.Fill(PolygonMask({{24, 44}, {28, 48}, {24, 48}}), pal::Rule());

  DrawStripField(c, Box{37, 41, 453, 61});
  DrawStripField(c, Box{586, 41, 646, 61});
  type.Draw(c, TextStyle{Face::CONDENSED_BOLD, 8, 1.2f}, "PAGE", 580, 55, pal::SteelHi(),
            Align::RIGHT);

  // The header's lower edge: an accent rule, then a soft shadow onto the paper.
  c.Fill(RectMask(Box{0, 66, PANEL_WIDTH, 68}),
         Linear(0, 0, PANEL_WIDTH, 0,
                {{0, pal::Ember()}, {0.35f, pal::Amber()}, {0.7f, pal::Amber()}, {1, pal::Magenta()}}));
  c.Fill(RectMask(Box{0, 68, PANEL_WIDTH, 69}), pal::Night(), 0.6f);
}

void DrawFooter(CCanvas& c, CTypesetter& type, const MagazineLook& look) {
  c.Fill(RectMask(Box{0, FOOTER_TOP, PANEL_WIDTH, PANEL_HEIGHT}),
         Linear(0, FOOTER_TOP, 0, PANEL_HEIGHT,
                {{0, pal::Chrome()}, {1, Mix(pal::Chrome(), pal::Night(), 0.7f)}}));
  c.Fill(RectMask(Box{0, FOOTER_TOP, PANEL_WIDTH, FOOTER_TOP + 2}),
         Linear(0, 0, PANEL_WIDTH, 0,
                {{0, pal::Magenta()}, {0.3f, pal::Amber()}, {0.65f, pal::Amber()}, {1, pal::Ember()}}));
  c.Fill(RectMask(Box{0, FOOTER_TOP + 2, PANEL_WIDTH, FOOTER_TOP + 3}), pal::ChromeHi(), 0.8f);

  // Masthead and tagline.
  // The name fills at most the room left of the key hints; a long one on two lines.
  const FittedText name = FitText(type, TextStyle{Face::SANS_BOLD, 30, 5}, look.title, 250, 30, 2, MASTHEAD_SMALLEST);
  const CMask m = LinesMask(type, name, 24, 444, Align::LEFT);
  Glow(c, m, 6, pal::Ember(), 0.35f);
  c.Fill(m.Shifted(1, 2), pal::Night(), 0.9f);
  c.Fill(m, Linear(0, 444 - name.style.size * float(name.lines.size()) + 8, 0, 444,
                   {{0, Lighten(pal::Amber(), 0.5f)}, {0.5f, pal::Amber()},
                    {1, Mix(pal::Amber(), pal::Ember(), 0.6f)}}));
  const FittedText tagline = FitLine(type, TextStyle{Face::SANS_OBLIQUE, 10, 0.3f}, look.tagline, 260, SMALL_PRINT);
  type.Draw(c, tagline.style, tagline.lines.front(), 25, 462, Mix(pal::Label(), pal::Steel(), 0.25f));
  const std::string issueLine = look.date.empty() ? look.issue : look.issue + " \u00B7 " + look.date;
  type.Draw(c, TextStyle{Face::CONDENSED, 8, 1.0f}, issueLine, 616, 474,
            Mix(pal::SteelHi(), pal::Chrome(), 0.3f), Align::RIGHT);

  // Key hints as small keycaps.
  struct Hint {
    const char* key;
    const char* what;
  };
  const Hint rows[2][3] = {{{"F1\u2013F4", "music"}, {"F5", "silence"}, {"\u2190 \u2192", "turn pages"}},
                           {{"Bksp", "back"}, {"right click", "back"}, {"Esc Esc", "leave"}}};
  const TextStyle keyStyle{Face::CONDENSED_BOLD, 9, 0.3f};
  const TextStyle whatStyle{Face::CONDENSED, 9, 0.2f};
  const float colX[3] = {292, 404, 510};
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 3; ++k) {
      const Hint& h = rows[r][k];
      const float x = colX[k], y = 416.0f + r * 26.0f;
      const float kw = std::ceil(type.Width(keyStyle, h.key)) + 10;
      const Box cap{x, y, x + kw, y + 16};
      DropShadow(c, RoundRectMask(cap, 3), 0, 1, 1.2f, pal::Night(), 0.9f);
      c.Fill(RoundRectMask(cap, 3), Linear(0, cap.y0, 0, cap.y1,
                                           {{0, pal::SteelHi()}, {1, pal::Steel()}}));
      Bevel(c, cap, 3, 1.5f, RgbF{1, 1, 1}, pal::Night(), 0.5f);
      type.Draw(c, keyStyle, h.key, x + kw * 0.5f, y + 11.5f, pal::Label(), Align::CENTER);
      type.Draw(c, whatStyle, h.what, x + kw + 6, y + 11.5f, Mix(pal::Label(), pal::Steel(), 0.3f));
    }
}


void DrawPrompt(CCanvas& c, CTypesetter& type) {
  // A bubble that drops out of the exit button, pointing up at it.
  const Box bubble{PROMPT_X + 1.0f, PROMPT_Y + 2.0f, PANEL_WIDTH - 2.0f, PROMPT_Y + PROMPT_H - 0.5f};
  const CMask body = CMask::Union(RoundRectMask(bubble, 4),
                                PolygonMask({{566, bubble.y0 + 1}, {572, PROMPT_Y - 1.0f}, {578, bubble.y0 + 1}}));
  DropShadow(c, body, 0, 1, 1.2f, pal::Night(), 0.9f);
  c.Fill(body, Linear(0, PROMPT_Y, 0, PROMPT_Y + PROMPT_H,
                      {{0, Lighten(pal::Ember(), 0.25f)}, {1, Mix(pal::Ember(), pal::Night(), 0.2f)}}));
  Bevel(c, bubble, 4, 1.5f, RgbF{1, 1, 1}, pal::Night(), 0.45f);
  type.Draw(c, TextStyle{Face::CONDENSED_BOLD, 9, 0.2f}, "Again to leave", (bubble.x0 + bubble.x1) * 0.5f,
            bubble.y1 - 3.5f, RgbF{1, 1, 1}, Align::CENTER);
}

CCanvas DrawPanel(CTypesetter& type, const MagazineLook& look, const Button* lit, bool prompt) {
  CCanvas c(PANEL_WIDTH, PANEL_HEIGHT, pal::Paper());
  DrawHeader(c, type, look);
  for (const Button* b : {&MUSIC_BUTTON, &HELP_BUTTON, &MENU_BUTTON, &BACK_BUTTON})
    DrawButton(c, type, *b, b == lit);
  DrawButton(c, type, EXIT_BUTTON, false);
  DrawEditorsTab(c, type);
  // The reading area stays flat paper, with a faint shade under the header.
  c.Fill(RectMask(Box{0, 69, PANEL_WIDTH, READ_TOP + 3}),
         Linear(0, 69, 0, READ_TOP + 3, {{0, pal::Night(), 0.35f}, {1, pal::Night(), 0}}));
  DrawFooter(c, type, look);
  if (prompt) DrawPrompt(c, type);
  return c;
}

}  // namespace

CCanvas PanelCanvas(CTypesetter& type) { return DrawPanel(type, MagazineLook{}, nullptr, false); }

std::vector<Picture> PanelPictures(CTypesetter& type, const MagazineLook& look) {
  std::vector<Picture> out;
  ExportOptions opaque;
  CCanvas panel = DrawPanel(type, look, nullptr, false);
  for (const Button* b : {&HELP_BUTTON, &MUSIC_BUTTON, &MENU_BUTTON, &BACK_BUTTON}) {
    CCanvas lit = DrawPanel(type, look, b, false);
    ExportOptions cut = opaque;
    cut.originX = b->hx;
    cut.originY = b->hy;
    out.push_back({b->picture, lit.Crop(b->hx, b->hy, b->r - b->hx + 1, b->b - b->hy + 1), cut});
  }
  CCanvas withPrompt = DrawPanel(type, look, nullptr, true);
  ExportOptions cut = opaque;
  cut.originX = PROMPT_X;
  cut.originY = PROMPT_Y;
  out.push_back({"s_exit.png", withPrompt.Crop(PROMPT_X, PROMPT_Y, PROMPT_W, PROMPT_H), cut});
  out.insert(out.begin(), Picture{"s_panel.png", std::move(panel), opaque});
  return out;
}
