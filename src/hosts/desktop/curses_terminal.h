// The real terminal: ncurses over standard input and output for the full
// screen, standard output for the text screen left at the end.
#pragma once

#include <csignal>

#include "machine/terminal.h"

struct screen;

class CCursesTerminal : public CTerminal {
 public:
  CCursesTerminal() = default;
  ~CCursesTerminal() override;
  CCursesTerminal(const CCursesTerminal&) = delete;
  CCursesTerminal& operator=(const CCursesTerminal&) = delete;

  bool Interactive() override;
  // While open, a signal that ends programs (interrupt, termination,
  // hang-up) is held back and read as TERMINAL_HANG_UP; Close raises it
  // again once the terminal is given back.
  bool Open() override;
  void Close() override;
  int Columns() override;
  int Rows() override;
  void Clear() override;
  void Write(int row, int column, std::string_view text, int style) override;
  void Present() override;
  // TERMINAL_HANG_UP, at once, when standard input has ended (end of file,
  // a terminal hung up): never a stream of TERMINAL_NO_KEY.
  int ReadKey(int waitMs) override;

  // Printed on standard output, in colour when it is a terminal.
  void ShowTextScreen(const uint8_t* cells) override;

 private:
  static constexpr int SIGNAL_COUNT = 3;
  screen* term = nullptr;
  struct sigaction oldActions[SIGNAL_COUNT] = {};
};
