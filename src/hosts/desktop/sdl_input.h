// What the window's input means to the machine: SDL key and text events as
// console keys (character code and PC scan code), pointer buttons as presses
// and releases, the window's pointer position as a screen position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/console_keys.h"
#include "machine/host.h"

union SDL_Event;
class Machine;

class SdlInput {
 public:
  // Takes one event: keys and text go to the machine's keyboard queue,
  // pointer buttons are kept for TakeButtonChanges. Events of other kinds
  // are left alone.
  void Handle(const SDL_Event& e, Machine& machine);

  // Buttons held now (bit 0 left, bit 1 right, bit 2 middle).
  int Buttons() const { return buttons; }
  void TakeButtonChanges(std::vector<ButtonChange>& out);

  // A position set by the program stands until the pointer is next seen
  // moving (a warp is seen later, or not at all where warping is refused).
  void Park(int x, int y) {
    parked = true;
    parkedX = x;
    parkedY = y;
  }
  bool Parked(int& x, int& y) const {
    x = parkedX;
    y = parkedY;
    return parked;
  }

 private:
  int buttons = 0;
  bool parked = false;
  int parkedX = 0;
  int parkedY = 0;
  std::vector<ButtonChange> changes;
};

// The console key for a key press (SDL key code and modifier state), or
// false for keys that are not the program's: keys that arrive as text,
// modifiers, and F11, F12 and Alt+Enter, which the window keeps for itself.
bool KeyDownToConsole(int32_t sym, uint16_t mod, ConsoleKey& key);

// The code page 437 bytes of the characters of UTF-8 text that the code page
// has; control characters (which come as key presses) and characters that
// the code page lacks are dropped.
std::string TextToConsole(const char* utf8);

// The screen position under window position (wx, wy) of a window ww x wh
// that shows the sw x sh screen as large as fits, centred, with bars on two
// sides; positions on the bars map to the nearest edge.
void WindowToScreen(int wx, int wy, int ww, int wh, int sw, int sh, int& x, int& y);
// The window position at the centre of screen pixel (x, y).
void ScreenToWindow(int x, int y, int ww, int wh, int sw, int sh, int& wx, int& wy);
