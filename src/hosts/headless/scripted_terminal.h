// A terminal for tests: not interactive unless told, keys from a script,
// and what was drawn and left behind kept for inspection.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "machine/terminal.h"

class CScriptedTerminal : public CTerminal {
 public:
  bool Interactive() override { return interactive; }
  bool Open() override;
  void Close() override { isOpen = false; }
  int Columns() override { return columns; }
  int Rows() override { return rows; }
  void Clear() override;
  void Write(int row, int column, std::string_view text, int style) override;
  void Present() override { ++presents; }
  // The next scripted key; TERMINAL_HANG_UP once the script has run out.
  int ReadKey(int waitMs) override;
  void ShowTextScreen(const uint8_t* cells) override;

  // The screen as last drawn, one line per row.
  std::string Screen() const;

  // Settings of the scripted terminal.
  bool interactive = false;
  bool opens = true;
  int columns = 80;
  int rows = 25;
  std::deque<int> keys;

  // What the program did.
  bool isOpen = false;
  int openings = 0;
  int presents = 0;
  std::vector<std::string> lines;  // ASCII as written (other bytes as they come)
  bool textScreenShown = false;
  std::vector<uint8_t> textCells;  // 4000 bytes once shown
  std::string textScreen;          // plain rendering once shown
};
