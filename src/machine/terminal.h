// The terminal the program was started from, as a host gives it: a full
// screen of text with keys for the sound kit's set-up screen, and the 80 x 25
// colour text screen that the program leaves behind when it ends.
#pragma once

#include <cstdint>
#include <string_view>

// Styles of written text.
inline constexpr int TEXT_NORMAL = 0;
inline constexpr int TEXT_REVERSE = 1;
inline constexpr int TEXT_DIM = 2;

// Keys that ReadKey answers besides characters (which come as their byte:
// 27 Esc, 13 or 10 Return, 8 or 127 Backspace, 3 Ctrl+C).
inline constexpr int TERMINAL_NO_KEY = -1;     // none came in the time given
inline constexpr int TERMINAL_KEY_UP = 0x101;
inline constexpr int TERMINAL_KEY_DOWN = 0x102;
inline constexpr int TERMINAL_KEY_LEFT = 0x103;
inline constexpr int TERMINAL_KEY_RIGHT = 0x104;
inline constexpr int TERMINAL_KEY_ENTER = 0x105;
inline constexpr int TERMINAL_KEY_BACKSPACE = 0x106;
// The terminal goes away: a signal that ends programs came (it is raised
// again once the terminal is given back), or no keys are left to come.
inline constexpr int TERMINAL_HANG_UP = 0x1FF;

class CTerminal {
 public:
  virtual ~CTerminal() = default;

  // Whether someone can use a full screen here (keyboard and screen both a
  // terminal).
  virtual bool Interactive() = 0;
  // Takes the terminal over as one full screen of text: false when it
  // cannot. Close gives it back as it was, on every way out.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual int Columns() = 0;
  virtual int Rows() = 0;
  // Blanks the screen; writes `text` (UTF-8) at a row and column, cut at
  // the screen's edge; shows what was written.
  virtual void Clear() = 0;
  virtual void Write(int row, int column, std::string_view text, int style) = 0;
  virtual void Present() = 0;
  // The next key, waiting up to `waitMs` for it: TERMINAL_NO_KEY when none came.
  virtual int ReadKey(int waitMs) = 0;

  // The 80 x 25 colour text screen, 4000 bytes of (character, attribute),
  // shown when the program has ended.
  virtual void ShowTextScreen(const uint8_t* cells) = 0;
};
