// The kit's set-up screen on the host's terminal: the output device and the
// mixer settings, chosen with the cursor keys and typed digits; Return
// twice starts, Esc twice quits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/terminal.h"
#include "soundkit/ims.h"

// Return or Esc counts only when pressed twice in a row, the second press
// within about two seconds (36 ticks of the PC timer) of the first; any
// other key in between cancels the first.
class DoublePress {
 public:
  static constexpr uint32_t WINDOW_MS = 1980;
  enum Key { RETURN, ESCAPE, OTHER };
  enum Outcome { NOTHING, ARMED, START, QUIT };

  Outcome Press(Key key, uint32_t ms);
  // The key waiting for its second press: RETURN, ESCAPE, or OTHER for none.
  Key Armed() const { return armed; }

 private:
  Key armed = OTHER;
  uint32_t armedAt = 0;
};

// Shows the screen on `terminal` until the user starts (true) or quits
// (false); the terminal going away quits too. `nowMs` is the clock that
// times the double presses. `devices` are the names listed, "quiet" first;
// `device` is the one selected, in and out. The terminal is given back as it
// was on every way out. False also when the terminal cannot be taken over,
// with `started` set false then.
bool RunSetupScreen(CTerminal& terminal, const std::function<uint32_t()>& nowMs, ImsSettings& settings,
                    const std::vector<std::string>& devices, int& device, bool& started);
