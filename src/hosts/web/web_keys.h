// What the page's keys and wheel mean to the machine: DOM key names (the
// KeyboardEvent's `key`) as console keys, and wheel movement as page steps.
// Plain C++, so that tests check it without a browser.
#pragma once

#include <cstdint>
#include <string_view>

#include "hosts/console_keys.h"

// The console key for a key press, or false for keys that are not the
// program's (modifiers, keys held with Ctrl, Alt or Meta, which the browser
// keeps, and characters that code page 437 lacks).
bool DomKeyToConsole(std::string_view key, bool ctrl, bool alt, bool meta, ConsoleKey& out);

// How the wheel reports its movement (WheelEvent.deltaMode).
inline constexpr int WHEEL_PIXELS = 0;
inline constexpr int WHEEL_LINES = 1;
inline constexpr int WHEEL_PAGES = 2;

// Adds one wheel event's vertical movement to `pending` and answers the whole
// steps it completes: positive down (the next page), negative up. A notch of
// a mouse wheel is one step, however the browser measures it.
int WheelSteps(double& pending, double delta, int mode);
