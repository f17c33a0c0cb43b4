// The real terminal's keys when its input ends: hung up or at end of file,
// ReadKey answers TERMINAL_HANG_UP at once (the set-up screen then ends as
// Esc ends it), never an endless stream of "no key"; a live terminal still
// gives its keys, or none.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hosts/desktop/curses_terminal.h"

namespace {

enum class Input { HUNG_UP, ENDED_PIPE, IDLE, KEY_TYPED };

// ReadKey's answer in a child process whose standard input and output are
// set up as `input` says; -1000 - status when the child could not answer.
int KeyFromChild(Input input) {
  int answer[2];
  if (pipe(answer) != 0) return -2000;
  const pid_t child = fork();
  if (child == 0) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(3);
    dup2(slave, STDOUT_FILENO);
    if (input == Input::ENDED_PIPE) {
      int p[2];
      if (pipe(p) != 0) _exit(3);
      close(p[1]);
      dup2(p[0], STDIN_FILENO);
    } else {
      dup2(slave, STDIN_FILENO);
    }
    if (input == Input::HUNG_UP) close(master);
    setenv("TERM", "xterm", 1);
    CCursesTerminal terminal;
    if (!terminal.Open()) _exit(4);
    if (input == Input::KEY_TYPED && write(master, "x", 1) != 1) _exit(5);
    const int key = terminal.ReadKey(200);
    terminal.Close();
    if (write(answer[1], &key, sizeof key) != sizeof key) _exit(6);
    _exit(0);
  }
  close(answer[1]);
  int key = 0;
  const bool read = ::read(answer[0], &key, sizeof key) == sizeof key;
  close(answer[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return read ? key : -1000 - WEXITSTATUS(status);
}

TEST(CursesTerminal, InputThatEndedHangsUpAtOnceAndALiveOneGivesItsKeys) {
  struct Case {
    const char* what;
    Input input;
    int key;
  } cases[] = {
      {"a terminal hung up", Input::HUNG_UP, TERMINAL_HANG_UP},
      {"input at end of file", Input::ENDED_PIPE, TERMINAL_HANG_UP},
      {"a live terminal, no key", Input::IDLE, TERMINAL_NO_KEY},
      {"a live terminal, a key typed", Input::KEY_TYPED, 'x'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeyFromChild(c.input), c.key);
  }
}

}  // namespace
