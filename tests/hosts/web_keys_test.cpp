// The page's keys and wheel as the machine's console keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hosts/web/web_keys.h"
#include "machine/text_screen.h"

namespace {

// DomKeyToConsole returns whether the page's key is taken as a console key, and fills `ascii` and
// `scan` only when it is. A printable key gets scan 0 here. An empty name and a two-character name
// are both refused.
TEST(WebKeys, DomKeyNamesBecomeConsoleKeys) {
  struct Case {
    const char* key;
    bool ctrl;
    bool taken;
    uint8_t ascii;
    uint8_t scan;
  } cases[] = {
      {"Escape", false, true, 27, 1},     {"Enter", false, true, 13, 28},
      {"Backspace", false, true, 8, 14},  {"F1", false, true, 0, 59},
      {"F5", false, true, 0, 63},         {"ArrowLeft", false, true, 0, 75},
      {"ArrowDown", false, true, 0, 80},  {"a", false, true, 'a', 0},
      {"\xC3\xA9", false, true, 0x82, 0},  // é in code page 437
      {"\xE2\x82\xAC", false, false, 0, 0},  // the euro sign: not in the code page
      {"Shift", false, false, 0, 0},      {"F12", false, false, 0, 0},
      {"r", true, false, 0, 0},           // Ctrl+R stays the browser's
      {"", false, false, 0, 0},           {"ab", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    ConsoleKey key;
    EXPECT_EQ(DomKeyToConsole(c.key, c.ctrl, false, false, key), c.taken) << c.key;
    // A key that is refused may leave `key` unset, so its fields are not checked.
    if (!c.taken) continue;
    EXPECT_EQ(key.ascii, c.ascii) << c.key;
    EXPECT_EQ(key.scan, c.scan) << c.key;
  }
}

// A fresh `pending` for each case shows that any single notch counts as exactly one step, whatever
// its size or unit: 53 px, 360 px and 3 lines all give 1. A zero or NaN delta gives no step.
TEST(WebKeys, AWheelNotchIsOneStepAndFineMovementAddsUp) {
  struct Case {
    double delta;
    int mode;
    int steps;
  } cases[] = {
      {100, WHEEL_PIXELS, 1}, {-100, WHEEL_PIXELS, -1}, {53, WHEEL_PIXELS, 1},   {360, WHEEL_PIXELS, 1},
      {3, WHEEL_LINES, 1},    {-1, WHEEL_PAGES, -1},    {0, WHEEL_PIXELS, 0},    {NAN, WHEEL_PIXELS, 0},
  };
  for (const Case& c : cases) {
    double pending = 0;
    EXPECT_EQ(WheelSteps(pending, c.delta, c.mode), c.steps) << c.delta << " in mode " << c.mode;
  }
  // A touch pad's small movements: 10 x 12 pixels make one step.
  double pending = 0;
  int steps = 0;
  // The same `pending` is carried across calls: ten moves of 12 px, 120 px in all, add up to one
  // step.
  for (int i = 0; i < 10; ++i) steps += WheelSteps(pending, 12, WHEEL_PIXELS);
  EXPECT_EQ(steps, 1);
}

TEST(WebTextScreen, CellsBecomeColouredEscapedHtml) {
  // Each cell takes two bytes, the character and then its attribute, for the whole screen.
  uint8_t cells[TEXT_COLUMNS * TEXT_ROWS * 2] = {};
  const char text[] = "<a&b>";
  for (int i = 0; i < 5; ++i) {
    cells[i * 2] = uint8_t(text[i]);
    cells[i * 2 + 1] = 0x1E;  // yellow on blue
  }
  std::string html = RenderTextScreenHtml(cells);
  // rfind at position 0 tests that the HTML starts with this span. All five cells share one
  // colour, so they share one span, with <, & and > escaped.
  EXPECT_EQ(html.rfind("<span style=\"color:#ffff55;background:#0000aa\">&lt;a&amp;b&gt;</span>", 0), 0u)
      << html.substr(0, 120);
  // Each row ends in one newline.
  EXPECT_EQ(std::count(html.begin(), html.end(), '\n'), TEXT_ROWS);
}

}  // namespace
