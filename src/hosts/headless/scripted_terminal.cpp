/*
 * Keeps the scripted terminal's screen as rows of space-padded text. Open clears it to rows by
 * columns of spaces, Write overwrites in place, and Screen returns it with trailing spaces
 * trimmed.
 */
#include "hosts/headless/scripted_terminal.h"

#include <algorithm>

#include "machine/text_screen.h"

bool CScriptedTerminal::Open() {
  if (!opens) return false;
  isOpen = true;
  ++openings;
  Clear();
  return true;
}

void CScriptedTerminal::Clear() { lines.assign(size_t(std::max(rows, 0)), std::string(size_t(std::max(columns, 0)), ' ')); }

void CScriptedTerminal::Write(int row, int column, std::string_view text, int) {
  // Out-of-range rows and columns drop the write. Text is cut at the right edge rather than
  // wrapped: with 80 columns, "hello" at column 78 keeps "he".
  if (row < 0 || row >= int(lines.size()) || column < 0 || column >= columns) return;
  std::string& line = lines[size_t(row)];
  size_t n = std::min(text.size(), size_t(columns - column));
  line.replace(size_t(column), n, text.substr(0, n));
}

int CScriptedTerminal::ReadKey(int) {
  if (keys.empty()) return TERMINAL_HANG_UP;
  int key = keys.front();
  keys.pop_front();
  return key;
}

void CScriptedTerminal::ShowTextScreen(const uint8_t* cells) {
  textScreenShown = true;
  textCells.assign(cells, cells + TEXT_COLUMNS * TEXT_ROWS * 2);
  textScreen = RenderTextScreen(cells, false);
}

std::string CScriptedTerminal::Screen() const {
  std::string out;
  for (const std::string& line : lines) {
    // An all-blank line gives npos + 1, which wraps to 0, so it becomes empty.
    out += line.substr(0, line.find_last_not_of(' ') + 1);
    out += '\n';
  }
  return out;
}
