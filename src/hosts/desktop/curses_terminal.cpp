/*
 * Runs a full-screen ncurses session on standard input and output. Open installs handlers for
 * interrupt, termination and hang-up that only record the signal in `caught`, then creates the
 * curses screen. ReadKey reports a recorded signal as TERMINAL_HANG_UP. Close tears curses down,
 * puts the earlier handlers back and raises the recorded signal again. Clear, Write and Present do
 * nothing while no screen is open.
 */
#include "hosts/desktop/curses_terminal.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "machine/text_screen.h"

namespace {

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int ESC_DELAY_MS = 25;

volatile std::sig_atomic_t caught = 0;
void OnSignal(int sig) { caught = sig; }

}  // namespace

CCursesTerminal::~CCursesTerminal() { Close(); }

bool CCursesTerminal::Interactive() { return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0; }

bool CCursesTerminal::Open() {
  // Closing first lets Open run again on an open terminal without losing the old screen or saving
  // OnSignal itself as the earlier handler.
  Close();
  caught = 0;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < SIGNAL_COUNT; ++i) sigaction(SIGNALS[i], &sa, &oldActions[i]);
  term = newterm(nullptr, stdout, stdin);
  if (term == nullptr) {
    // Close returns early while `term` is null, so the saved handlers have to go back here.
    for (int i = 0; i < SIGNAL_COUNT; ++i) sigaction(SIGNALS[i], &oldActions[i], nullptr);
    return false;
  }
  raw();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  // With a short escape delay, a lone Escape press arrives within 25 ms instead of curses waiting
  // longer for the rest of an escape sequence.
  set_escdelay(ESC_DELAY_MS);
  return true;
}

void CCursesTerminal::Close() {
  if (term == nullptr) return;
  endwin();
  delscreen(term);
  term = nullptr;
  for (int i = 0; i < SIGNAL_COUNT; ++i) sigaction(SIGNALS[i], &oldActions[i], nullptr);
  // With the terminal given back, the signal goes where it was going.
  int raised = caught;
  caught = 0;
  if (raised != 0) std::raise(raised);
}

int CCursesTerminal::Columns() { return term != nullptr ? COLS : 0; }

int CCursesTerminal::Rows() { return term != nullptr ? LINES : 0; }

void CCursesTerminal::Clear() {
  if (term != nullptr) erase();
}

void CCursesTerminal::Write(int row, int column, std::string_view text, int style) {
  if (term == nullptr || row < 0 || row >= LINES || column < 0 || column >= COLS) return;
  attr_t attributes = (style & TEXT_REVERSE ? A_REVERSE : 0) | (style & TEXT_DIM ? A_DIM : 0);
  attron(attributes);
  std::string line(text);
  // The copy gives the text its terminating null. At most COLS - column characters go out, so a
  // long line is cut at the right edge instead of wrapping onto the next row.
  mvaddnstr(row, column, line.c_str(), COLS - column);
  attroff(attributes);
}

void CCursesTerminal::Present() {
  if (term != nullptr) refresh();
}

int CCursesTerminal::ReadKey(int waitMs) {
  if (term == nullptr) return TERMINAL_HANG_UP;
  timeout(waitMs);
  int key = getch();
  // A signal that arrived while getch waited wins over whatever key it returned.
  if (caught != 0) return TERMINAL_HANG_UP;
  if (key == ERR) {
    // No key: the time ran out, or the input has ended, where getch gives
    // ERR at once, every time. The input is then readable (or hung up) and
    // still gives no key; a key that came meanwhile is taken.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) == 1) {
      if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) return TERMINAL_HANG_UP;
      timeout(0);
      key = getch();
      if (key == ERR) return TERMINAL_HANG_UP;
    }
  }
  switch (key) {
    case ERR:
    case KEY_RESIZE:
      return TERMINAL_NO_KEY;
    case KEY_UP:
      return TERMINAL_KEY_UP;
    case KEY_DOWN:
      return TERMINAL_KEY_DOWN;
    case KEY_LEFT:
      return TERMINAL_KEY_LEFT;
    case KEY_RIGHT:
      return TERMINAL_KEY_RIGHT;
    case KEY_ENTER:
      return TERMINAL_KEY_ENTER;
    case KEY_BACKSPACE:
      return TERMINAL_KEY_BACKSPACE;
    default:
      // Plain byte values pass through. Other curses key codes, which are above 0xFF, are dropped
      // as no key.
      return key >= 0 && key <= 0xFF ? key : TERMINAL_NO_KEY;
  }
}

void CCursesTerminal::ShowTextScreen(const uint8_t* cells) {
  std::string text = RenderTextScreen(cells, isatty(STDOUT_FILENO) != 0);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
