#include "convert/screen_source.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the text mode's (black, blue, green, cyan, red, magenta, brown, grey).
constexpr int ANSI_TO_VGA[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The parameters of one sequence that are kept; a colour sequence such as
// 38;2;R;G;B;48;2;R;G;B uses ten.
constexpr size_t MAX_PARAMS = 32;

class CAnsiScreen {
 public:
  CAnsiScreen() { Clear(0, SCREEN_COLUMNS * SCREEN_ROWS); }

  void Run(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const auto c = uint8_t(bytes[i]);
      if (c == 0x1A) return;  // end of file; a SAUCE record may follow
      if (c == 0x1B) {
        i = Escape(bytes, i + 1);
        continue;
      }
      ++i;
      switch (c) {
        case '\r': column = 0; wrapPending = false; break;
        case '\n': column = 0; wrapPending = false; LineFeed(); break;
        case '\t': {
          const int next = std::min(SCREEN_COLUMNS - 1, (column / 8 + 1) * 8);
          column = next;
          break;
        }
        default: Put(c); break;
      }
    }
  }

  TextScreen screen{};

 private:
  // Parses ESC [ parameters final, starting just after ESC; returns where
  // the input goes on. Sequences this screen has no use for are passed over.
  size_t Escape(std::string_view bytes, size_t i) {
    if (i >= bytes.size() || bytes[i] != '[') return i;
    ++i;
    std::vector<int> params;
    int value = -1;
    bool privateMode = false;
    for (; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        value = std::min(9999, std::max(value, 0) * 10 + (c - '0'));
      } else if (c == ';') {
        // Parameters past those any sequence uses are passed over.
        if (params.size() < MAX_PARAMS) params.push_back(value);
        value = -1;
      } else if (c == '?' || c == '=' || c == '>' || c == '<') {
        privateMode = true;
      } else if (c >= 0x40 && c <= 0x7E) {
        params.push_back(value);
        if (!privateMode) Control(c, params);
        return i + 1;
      } else if (c < 0x20 || c > 0x7E) {
        return i;  // not a sequence after all
      }
    }
    return i;
  }

  static int Param(const std::vector<int>& params, size_t k, int fallback) {
    return k < params.size() && params[k] >= 0 ? params[k] : fallback;
  }

  void Control(char final, const std::vector<int>& params) {
    const int n = std::max(1, Param(params, 0, 1));
    switch (final) {
      case 'm': Select(params); break;
      case 'A': MoveTo(row - n, column); break;
      case 'B': MoveTo(row + n, column); break;
      case 'C': MoveTo(row, column + n); break;
      case 'D': MoveTo(row, column - n); break;
      case 'H':
      case 'f': MoveTo(Param(params, 0, 1) - 1, Param(params, 1, 1) - 1); break;
      case 'J': {
        const int mode = Param(params, 0, 0);
        const int here = std::min(row, SCREEN_ROWS - 1) * SCREEN_COLUMNS + column;
        if (mode == 0) Clear(here, SCREEN_COLUMNS * SCREEN_ROWS);
        if (mode == 1) Clear(0, here + 1);
        if (mode == 2) {
          Clear(0, SCREEN_COLUMNS * SCREEN_ROWS);
          MoveTo(0, 0);
        }
        break;
      }
      case 'K': {
        const int line = std::min(row, SCREEN_ROWS - 1) * SCREEN_COLUMNS;
        const int mode = Param(params, 0, 0);
        if (mode == 0) Clear(line + column, line + SCREEN_COLUMNS);
        if (mode == 1) Clear(line, line + column + 1);
        if (mode == 2) Clear(line, line + SCREEN_COLUMNS);
        break;
      }
      case 's': savedRow = row, savedColumn = column; break;
      case 'u': MoveTo(savedRow, savedColumn); break;
      default: break;
    }
  }

  void Select(const std::vector<int>& params) {
    for (size_t k = 0; k < params.size(); ++k) {
      const int p = std::max(0, params[k]);
      if (p == 0) {
        foreground = 7, background = 0, bold = false, blink = false, reverse = false;
      } else if (p == 1) {
        bold = true;
      } else if (p == 22 || p == 21) {
        bold = false;
      } else if (p == 5 || p == 6) {
        blink = true;
      } else if (p == 25) {
        blink = false;
      } else if (p == 7) {
        reverse = true;
      } else if (p == 27) {
        reverse = false;
      } else if (p >= 30 && p <= 37) {
        foreground = ANSI_TO_VGA[p - 30];
      } else if (p == 39) {
        foreground = 7;
      } else if (p >= 40 && p <= 47) {
        background = ANSI_TO_VGA[p - 40];
      } else if (p == 49) {
        background = 0;
      } else if (p >= 90 && p <= 97) {
        foreground = ANSI_TO_VGA[p - 90];
        bold = true;
      } else if (p >= 100 && p <= 107) {
        // Bright backgrounds ("iCE colours") use the blink bit.
        background = ANSI_TO_VGA[p - 100];
        blink = true;
      } else if ((p == 38 || p == 48) && k + 1 < params.size()) {
        // Extended colours: passed over with their arguments.
        k += params[k + 1] == 5 ? 2 : 4;
      }
    }
  }

  uint8_t Attribute() const {
    int fg = foreground | (bold ? 8 : 0);
    int bg = background;
    if (reverse) {
      const int swapped = fg & 7;
      fg = bg | (fg & 8);
      bg = swapped;
    }
    return uint8_t((blink ? 0x80 : 0) | (bg << 4) | fg);
  }

  void MoveTo(int r, int c) {
    row = std::clamp(r, 0, SCREEN_ROWS - 1);
    column = std::clamp(c, 0, SCREEN_COLUMNS - 1);
    wrapPending = false;
  }

  // Moves down a line; below the last one the cursor waits and the screen
  // scrolls only when something is written there.
  void LineFeed() { row = std::min(row + 1, SCREEN_ROWS); }

  void Put(uint8_t c) {
    if (wrapPending) {
      column = 0;
      LineFeed();
      wrapPending = false;
    }
    if (row >= SCREEN_ROWS) {
      std::memmove(screen.data(), screen.data() + SCREEN_COLUMNS * 2,
                   size_t(SCREEN_COLUMNS) * (SCREEN_ROWS - 1) * 2);
      row = SCREEN_ROWS - 1;
      Clear(row * SCREEN_COLUMNS, SCREEN_ROWS * SCREEN_COLUMNS);
    }
    const size_t at = (size_t(row) * SCREEN_COLUMNS + column) * 2;
    screen[at] = c;
    screen[at + 1] = Attribute();
    // Past the last column the cursor stays until the next character, so
    // that a full 80-column line followed by a line end makes one line.
    if (column == SCREEN_COLUMNS - 1) {
      wrapPending = true;
    } else {
      ++column;
    }
  }

  // Blanks cells [from, to) in the present colours.
  void Clear(int from, int to) {
    for (int i = std::max(0, from); i < std::min(to, SCREEN_COLUMNS * SCREEN_ROWS); ++i) {
      screen[size_t(i) * 2] = ' ';
      screen[size_t(i) * 2 + 1] = Attribute();
    }
  }

  int row = 0, column = 0;
  int savedRow = 0, savedColumn = 0;
  bool wrapPending = false;
  int foreground = 7, background = 0;
  bool bold = false, blink = false, reverse = false;
};

}  // namespace

TextScreen BuildScreenFromAnsi(std::string_view bytes) {
  CAnsiScreen screen;
  screen.Run(bytes);
  return screen.screen;
}
