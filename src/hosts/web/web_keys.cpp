#include "hosts/web/web_keys.h"

#include <cmath>

#include "format/code_page.h"
#include "format/utf8.h"

namespace {

struct NamedKey {
  std::string_view name;
  PcKey key;
};

// Keys by the DOM's names.
constexpr NamedKey NAMED[] = {
    {"Enter", PcKey::ENTER},      {"Escape", PcKey::ESCAPE},        {"Backspace", PcKey::BACKSPACE},
    {"Tab", PcKey::TAB},          {"F1", PcKey::F1},                {"F2", PcKey::F2},
    {"F3", PcKey::F3},            {"F4", PcKey::F4},                {"F5", PcKey::F5},
    {"F6", PcKey::F6},            {"F7", PcKey::F7},                {"F8", PcKey::F8},
    {"F9", PcKey::F9},            {"F10", PcKey::F10},              {"ArrowUp", PcKey::UP},
    {"ArrowLeft", PcKey::LEFT},   {"ArrowRight", PcKey::RIGHT},     {"ArrowDown", PcKey::DOWN},
    {"Home", PcKey::HOME},        {"End", PcKey::END},              {"PageUp", PcKey::PAGE_UP},
    {"PageDown", PcKey::PAGE_DOWN}, {"Insert", PcKey::INSERT},      {"Delete", PcKey::DELETE},
};

// Movement that makes one step: a notch is about 100 pixels or 3 lines in
// the browsers' measures.
constexpr double PIXELS_A_STEP = 100.0;
constexpr double LINES_A_STEP = 3.0;

}  // namespace

bool DomKeyToConsole(std::string_view key, bool ctrl, bool alt, bool meta, ConsoleKey& out) {
  if (ctrl || alt || meta) return false;
  for (const NamedKey& k : NAMED) {
    if (k.name == key) {
      out = ConsoleKeyOf(k.key);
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
