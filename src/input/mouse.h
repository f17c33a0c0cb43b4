// CMouse: the mouse, polled once per frame through the mouse driver, with a
// press of each button turned into a one-frame click.
#pragma once

#include <cstdint>

class CMouse {
 public:
  int32_t x = 0;  // pointer column, 0 to 618
  int32_t y = 0;  // pointer row, 0 to 463
  int32_t leftClick = 0;
  int32_t leftHeld = 0;
  int32_t rightClick = 0;
  int32_t rightHeld = 0;
};

inline constexpr int32_t MOUSE_MAX_X = 618;
inline constexpr int32_t MOUSE_MAX_Y = 463;
inline constexpr int32_t MOUSE_START = 250;

// Finds the mouse driver and sets it up: 1, or 0 after " * Mouse not
// found... fatal error!" on standard output (the object is then untouched).
int MouseInit(CMouse& mouse);
// Sets the driver up again (after a mode change), without the presence test.
void MouseReset(CMouse& mouse);
// Reads the driver's position and buttons into the object.
void MousePoll(CMouse& mouse);
// Resets the driver.
void MouseClose(CMouse& mouse);
