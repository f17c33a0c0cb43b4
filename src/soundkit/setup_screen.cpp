/*
 * Runs the set-up screen as a loop: redraw, wait up to 100 ms for a key, then act on it. Return
 * and Esc pass through DoublePress first; any other key breaks an armed press and then edits the
 * selected row. Digits collect in a typed string that Commit applies to the row's field when the
 * row is left, stepped or Return is pressed. Settings and the device index are changed in place,
 * so a quit still leaves earlier changes in them.
 */
#include "soundkit/setup_screen.h"

#include <algorithm>
#include <cstdlib>
#include <string>

DoublePress::Outcome DoublePress::Press(Key key, uint32_t ms) {
  if (key == OTHER) {
    armed = OTHER;
    return NOTHING;
  }
  // The subtraction is unsigned, so it stays right when the millisecond clock wraps between the
  // presses.
  if (armed == key && ms - armedAt <= WINDOW_MS) {
    armed = OTHER;
    return key == RETURN ? START : QUIT;
  }
  // A different key, or the same one too late, becomes the armed one: Return then Esc arms Esc.
  armed = key;
  armedAt = ms;
  return ARMED;
}

namespace {

constexpr char TITLE[] = "Vetra Sound Kit  -  sound set-up";
constexpr char HELP[] =
    "2*return:start, 2*esc:quit, up/down:select, left/right:change, 0-9:type a value";
constexpr int32_t RATES[] = {11025, 16000, 22050, 32000, 44100, 48000};
constexpr int32_t BUFFER_STEP = 1024;  // 1/64 s
constexpr int32_t BUFFER_MIN = 1024;
constexpr int32_t BUFFER_MAX = 32768;
constexpr int KEY_WAIT_MS = 100;

enum RowKind { ROW_DEVICE, ROW_RATE, ROW_SWITCH, ROW_PERCENT, ROW_BUFFER, ROW_ABSENT };

struct Row {
  const char* label;
  RowKind kind;
  int32_t ImsSettings::*field;
  int32_t lo;
  int32_t hi;
  int32_t step;
};

const Row ROWS[] = {
    {"device:", ROW_DEVICE, nullptr, 0, 0, 1},
    {"rate:", ROW_RATE, &ImsSettings::rate, IMS_MIN_RATE, IMS_MAX_RATE, 0},
    {"16 bit:", ROW_SWITCH, &ImsSettings::sixteenBit, 0, 1, 1},
    {"stereo:", ROW_SWITCH, &ImsSettings::stereo, 0, 1, 1},
    {"intrplt:", ROW_SWITCH, &ImsSettings::interpolation, 0, 1, 1},
    {"amplify:", ROW_PERCENT, &ImsSettings::amplify, 0, IMS_MAX_AMPLIFY, 10},
    {"panning:", ROW_PERCENT, &ImsSettings::panning, -100, 100, 10},
    {"buffer:", ROW_BUFFER, &ImsSettings::bufferLength, BUFFER_MIN, BUFFER_MAX, BUFFER_STEP},
    {"reverb:", ROW_ABSENT, nullptr, 0, 0, 0},
    {"chorus:", ROW_ABSENT, nullptr, 0, 0, 0},
    {"srnd:", ROW_ABSENT, nullptr, 0, 0, 0},
};
constexpr int ROW_COUNT = int(sizeof ROWS / sizeof ROWS[0]);
// Up and Down wrap within these rows, so the absent rows are drawn dim but never selected.
constexpr int CHOOSABLE_ROWS = 8;  // the rows before the absent ones

// Buffer lengths count 65536 units per second: 1024 units show as 15 ms, 32768 as 500 ms.
int32_t BufferMs(int32_t units) { return int32_t(int64_t(units) * 1000 / 65536); }

std::string ValueText(const Row& row, const ImsSettings& s, const std::vector<std::string>& devices,
                      int device) {
  switch (row.kind) {
    case ROW_DEVICE:
      return devices[size_t(device)];
    case ROW_RATE:
      return std::to_string(s.*row.field) + " Hz";
    case ROW_SWITCH:
      return s.*row.field != 0 ? "on" : "off";
    case ROW_PERCENT: {
      int32_t v = s.*row.field;
      std::string text = std::to_string(v) + "%";
      if (row.field == &ImsSettings::amplify && v == 100) text += "  (normal)";
      if (row.field == &ImsSettings::panning) {
        if (v == 100) text += "  (normal)";
        if (v == 0) text += "  (mono)";
        if (v == -100) text += "  (inverted)";
      }
      return text;
    }
    case ROW_BUFFER:
      return std::to_string(BufferMs(s.*row.field)) + " ms";
    case ROW_ABSENT:
      return "not available on this output";
  }
  return {};
}

// Steps a row's value by `dir` (-1 or +1).
void Step(const Row& row, ImsSettings& s, int& device, int deviceCount, int dir) {
  switch (row.kind) {
    case ROW_DEVICE:
      // Stops at the first and last device rather than wrapping.
      device = std::clamp(device + dir, 0, deviceCount - 1);
      break;
    case ROW_RATE: {
      int32_t& v = s.*row.field;
      if (dir > 0) {
        // A rate not in RATES moves to its neighbours: from 20000, right gives 22050, the first
        // above it, and left 16000, the one before the first not below it.
        auto it = std::upper_bound(std::begin(RATES), std::end(RATES), v);
        if (it != std::end(RATES)) v = *it;
      } else {
        auto it = std::lower_bound(std::begin(RATES), std::end(RATES), v);
        if (it != std::begin(RATES)) v = *(it - 1);
      }
      break;
    }
    case ROW_SWITCH:
      s.*row.field = s.*row.field != 0 ? 0 : 1;
      break;
    case ROW_PERCENT:
    case ROW_BUFFER:
      // Steps of row.step, held within lo and hi: panning at 95 steps right to 100, not 105.
      s.*row.field = std::clamp(s.*row.field + dir * row.step, row.lo, row.hi);
      break;
    case ROW_ABSENT:
      break;
  }
}

// A value typed in digits, applied when the row is left or the screen confirmed.
void Commit(const Row& row, ImsSettings& s, std::string& typed) {
  // A lone minus sign is no number; it is dropped and the field kept.
  if (typed.empty() || typed == "-") {
    typed.clear();
    return;
  }
  long v = std::strtol(typed.c_str(), nullptr, 10);
  typed.clear();
  // 100 typed gives 100 * 65536 / 1000 = 6553 units, then held within BUFFER_MIN and BUFFER_MAX.
  if (row.kind == ROW_BUFFER) v = v * 65536 / 1000;  // typed in milliseconds
  if (row.kind == ROW_SWITCH) v = v != 0;
  // A typed rate is held within the rate limits but not snapped to RATES.
  s.*row.field = int32_t(std::clamp<long>(v, row.lo, row.hi));
}

void Draw(CTerminal& t, const ImsSettings& s, const std::vector<std::string>& devices, int device,
          int row, const std::string& typed, DoublePress::Key armed) {
  const int columns = t.Columns();
  const int lines = t.Rows();
  const std::string blank(size_t(std::max(columns, 0)), ' ');
  t.Clear();
  t.Write(0, 0, blank, TEXT_REVERSE);
  t.Write(0, std::max(0, (columns - int(sizeof TITLE - 1)) / 2), TITLE, TEXT_REVERSE);

  int y = 2;
  t.Write(y++, 2, "sound devices:", TEXT_NORMAL);
  // On a short terminal the device list stops early to leave room for every row, the message line
  // and the help bar.
  for (size_t i = 0; i < devices.size() && y < lines - 3 - ROW_COUNT; ++i, ++y) {
    t.Write(y, 4, (int(i) == device ? "(*) " : "( ) ") + devices[i], TEXT_NORMAL);
  }
  ++y;
  for (int i = 0; i < ROW_COUNT && y < lines - 2; ++i, ++y) {
    const Row& r = ROWS[i];
    const bool selected = i == row;
    const int style = r.kind == ROW_ABSENT ? TEXT_DIM : TEXT_NORMAL;
    t.Write(y, 2, selected ? ">" : " ", style);
    t.Write(y, 4, r.label, style);
    // While digits are typed, the selected row shows them with a cursor instead of its value.
    std::string value = selected && !typed.empty() ? typed + "_" : ValueText(r, s, devices, device);
    t.Write(y, 14, value, style | (selected ? TEXT_REVERSE : TEXT_NORMAL));
  }
  if (armed == DoublePress::RETURN) t.Write(lines - 3, 2, "press return again to start", TEXT_NORMAL);
  if (armed == DoublePress::ESCAPE) t.Write(lines - 3, 2, "press esc again to quit", TEXT_NORMAL);
  t.Write(lines - 1, 0, blank, TEXT_REVERSE);
  t.Write(lines - 1, 0, HELP, TEXT_REVERSE);
  t.Present();
}

}  // namespace

bool RunSetupScreen(CTerminal& terminal, const std::function<uint32_t()>& nowMs, ImsSettings& s,
                    const std::vector<std::string>& devices, int& device, bool& started) {
  // `started` goes true only once the terminal is open, so a false result with `started` false
  // means the screen never showed.
  started = false;
  if (devices.empty()) return false;
  // Keeps the index valid for ValueText, which indexes `devices` without a check.
  device = std::clamp(device, 0, int(devices.size()) - 1);
  if (!terminal.Open()) return false;
  started = true;
  // Given back on every way out.
  struct Opened {
    CTerminal& t;
    ~Opened() { t.Close(); }
  } opened{terminal};

  DoublePress confirm;
  int row = 0;
  std::string typed;
  for (;;) {
    Draw(terminal, s, devices, device, row, typed, confirm.Armed());
    const int key = terminal.ReadKey(KEY_WAIT_MS);
    if (key == TERMINAL_HANG_UP) return false;
    if (key == TERMINAL_NO_KEY) continue;
    const Row& r = ROWS[row];
    DoublePress::Key kind = DoublePress::OTHER;
    if (key == 27) kind = DoublePress::ESCAPE;
    if (key == '\n' || key == '\r' || key == TERMINAL_KEY_ENTER) kind = DoublePress::RETURN;
    // Return applies the typed value before DoublePress sees it, so a number typed and then
    // confirmed is kept.
    if (kind == DoublePress::RETURN && r.field != nullptr) Commit(r, s, typed);
    // Press gives NOTHING only for OTHER, so only keys other than Return and Esc fall through; a
    // first Return or Esc only arms and redraws.
    switch (confirm.Press(kind, nowMs())) {
      case DoublePress::START:
        return true;
      case DoublePress::QUIT:
        return false;
      case DoublePress::ARMED:
        continue;
      case DoublePress::NOTHING:
        break;
    }
    if (key == 3) return false;  // Ctrl+C: the terminal's interrupt, taken as quit
    if (key == TERMINAL_KEY_UP || key == TERMINAL_KEY_DOWN) {
      if (r.field != nullptr) Commit(r, s, typed);
      // Adding CHOOSABLE_ROWS - 1 steps back without going negative: up from row 0 lands on row 7.
      row = (row + (key == TERMINAL_KEY_UP ? CHOOSABLE_ROWS - 1 : 1)) % CHOOSABLE_ROWS;
    } else if (key == TERMINAL_KEY_LEFT || key == TERMINAL_KEY_RIGHT) {
      if (r.field != nullptr) Commit(r, s, typed);
      Step(r, s, device, int(devices.size()), key == TERMINAL_KEY_LEFT ? -1 : 1);
    } else if (r.field != nullptr && r.kind != ROW_SWITCH && key >= '0' && key <= '9' && typed.size() < 6) {
      typed.push_back(char(key));
    } else if (r.field != nullptr && r.lo < 0 && key == '-' && typed.empty()) {
      typed.push_back('-');
    } else if (key == TERMINAL_KEY_BACKSPACE || key == 127 || key == 8) {
      if (!typed.empty()) typed.pop_back();
    } else if (r.kind == ROW_SWITCH && key == ' ') {
      Step(r, s, device, int(devices.size()), 1);
    }
  }
}
