// The page as the terminal: no console for the sound kit's set-up screen (its
// defaults serve), and the 80 x 25 colour text screen shown in the page, as
// selectable HTML text, where the canvas was.
#pragma once

#include "machine/terminal.h"
#include "machine/text_screen.h"

class CWebTerminal : public CTerminal {
 public:
  bool Interactive() override { return false; }
  bool Open() override { return false; }
  void Close() override {}
  int Columns() override { return TEXT_COLUMNS; }
  int Rows() override { return TEXT_ROWS; }
  void Clear() override {}
  void Write(int row, int column, std::string_view text, int style) override {
    (void)row; (void)column; (void)text; (void)style;
  }
  void Present() override {}
  int ReadKey(int waitMs) override {
    (void)waitMs;
    return TERMINAL_HANG_UP;
  }
  void ShowTextScreen(const uint8_t* cells) override;
};
