#include "machine/web_keys.h"

#include <cmath>

#include "format/code_page.h"
#include "format/utf8.h"

namespace {

struct NamedKey {
  std::string_view name;
  WebConsoleKey key;
};

// Keys by the DOM's names: the PC's character and scan code for each.
constexpr NamedKey NAMED[] = {
    {"Enter", {13, 28}},     {"Escape", {27, 1}},      {"Backspace", {8, 14}},
    {"Tab", {9, 15}},        {"F1", {0, 59}},          {"F2", {0, 60}},
    {"F3", {0, 61}},         {"F4", {0, 62}},          {"F5", {0, 63}},
    {"F6", {0, 64}},         {"F7", {0, 65}},          {"F8", {0, 66}},
    {"F9", {0, 67}},         {"F10", {0, 68}},         {"ArrowUp", {0, 72}},
    {"ArrowLeft", {0, 75}},  {"ArrowRight", {0, 77}},  {"ArrowDown", {0, 80}},
    {"Home", {0, 71}},       {"End", {0, 79}},         {"PageUp", {0, 73}},
    {"PageDown", {0, 81}},   {"Insert", {0, 82}},      {"Delete", {0, 83}},
};

// Movement that makes one step: a notch is about 100 pixels or 3 lines in
// the browsers' measures.
constexpr double PIXELS_A_STEP = 100.0;
constexpr double LINES_A_STEP = 3.0;

}  // namespace

bool DomKeyToConsole(std::string_view key, bool ctrl, bool alt, bool meta, WebConsoleKey& out) {
  if (ctrl || alt || meta) return false;
  for (const NamedKey& k : NAMED) {
    if (k.name == key) {
      out = k.key;
      return true;
    }
  }
  // A printable key is named by the one character it types.
  size_t at = 0;
  const char32_t cp = DecodeUtf8(key, at);
  if (key.empty() || at != key.size() || cp < 0x20 || cp == 0x7F) return false;
  const int c = UnicodeToCp437(cp);
  if (c <= 0) return false;
  out = {uint8_t(c), 0};
  return true;
}

int WheelSteps(double& pending, double delta, int mode) {
  if (!std::isfinite(delta) || delta == 0) return 0;
  const double unit = mode == WHEEL_PIXELS ? PIXELS_A_STEP : mode == WHEEL_LINES ? LINES_A_STEP : 1.0;
  // A notch of a mouse wheel (browsers measure it anywhere from half a unit
  // up) is one step; the fine movements of a touch pad add up to steps.
  if (std::fabs(delta) >= unit * 0.5) {
    pending = 0;
    return delta > 0 ? 1 : -1;
  }
  pending += delta / unit;
  const int steps = int(pending);  // towards zero
  pending -= steps;
  return steps;
}
