// The PC console's keys that a host's keys become: the character code and
// the scan code that the BIOS keeps for each. One table for every host: the
// window names its keys by SDL's key codes, the browser by the DOM's names,
// and both look the codes up here.
#pragma once

#include <cstdint>

// A console key: its character code and PC scan code; character 0 marks an
// extended key, read as 0 and then the scan code.
struct ConsoleKey {
  uint8_t ascii = 0;
  uint8_t scan = 0;
};

enum class PcKey : uint8_t {
  ENTER, ESCAPE, BACKSPACE, TAB,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
  UP, LEFT, RIGHT, DOWN, HOME, END, PAGE_UP, PAGE_DOWN, INSERT, DELETE,
};

// Ctrl with a letter: the control codes 1 to 26, no scan code.
constexpr ConsoleKey CtrlLetterKey(char lowerLetter) { return {uint8_t(lowerLetter - 'a' + 1), 0}; }

constexpr ConsoleKey ConsoleKeyOf(PcKey key) {
  constexpr ConsoleKey TABLE[] = {
      {13, 28}, {27, 1}, {8, 14}, {9, 15},                                             // Enter .. Tab
      {0, 59},  {0, 60}, {0, 61}, {0, 62}, {0, 63}, {0, 64}, {0, 65}, {0, 66}, {0, 67}, {0, 68},  // F1 .. F10
      {0, 72},  {0, 75}, {0, 77}, {0, 80}, {0, 71}, {0, 79}, {0, 73}, {0, 81}, {0, 82}, {0, 83},  // Up .. Delete
  };
  static_assert(sizeof TABLE / sizeof TABLE[0] == size_t(PcKey::DELETE) + 1);
  return TABLE[size_t(key)];
}
