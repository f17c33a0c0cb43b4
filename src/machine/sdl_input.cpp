/*
 * Turns SDL's keyboard and mouse events into what the machine reads. A key press gives an ASCII
 * code and PC scan code when KeyDownToConsole knows the key; printable characters come as text
 * events instead, mapped to code page 437. Mouse buttons update a button mask and a bounded list
 * of changes that TakeButtonChanges hands over and empties. WindowToScreen and ScreenToWindow
 * convert pointer positions between the window and the picture as FitScreenInWindow places it.
 */
#include "machine/sdl_input.h"

#include <SDL.h>

#include <algorithm>

#include "format/code_page.h"
#include "format/utf8.h"
#include "machine/machine.h"
#include "machine/screen_fit.h"

namespace {

struct ExtendedKey {
  SDL_Keycode sym;
  uint8_t scan;
};

// Keys that the PC reports as 0 and a scan code.
constexpr ExtendedKey EXTENDED[] = {
    {SDLK_F1, 59},       {SDLK_F2, 60},       {SDLK_F3, 61},       {SDLK_F4, 62},
    {SDLK_F5, 63},       {SDLK_F6, 64},       {SDLK_F7, 65},       {SDLK_F8, 66},
    {SDLK_F9, 67},       {SDLK_F10, 68},      {SDLK_UP, 72},       {SDLK_LEFT, 75},
    {SDLK_RIGHT, 77},    {SDLK_DOWN, 80},     {SDLK_HOME, 71},     {SDLK_END, 79},
    {SDLK_PAGEUP, 73},   {SDLK_PAGEDOWN, 81}, {SDLK_INSERT, 82},   {SDLK_DELETE, 83},
};

// The keypad's second meaning when Num Lock is off.
constexpr ExtendedKey KEYPAD[] = {
    {SDLK_KP_8, 72}, {SDLK_KP_4, 75}, {SDLK_KP_6, 77}, {SDLK_KP_2, 80}, {SDLK_KP_7, 71},
    {SDLK_KP_1, 79}, {SDLK_KP_9, 73}, {SDLK_KP_3, 81}, {SDLK_KP_0, 82}, {SDLK_KP_PERIOD, 83},
};

int ButtonBit(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

bool KeyDownToConsole(int32_t sym, uint16_t mod, ConsoleKey& key) {
  bool alt = (mod & KMOD_ALT) != 0;
  bool ctrl = (mod & KMOD_CTRL) != 0;
  switch (sym) {
    case SDLK_F11:
    case SDLK_F12:
      // F11 toggles full screen and F12 saves the screen, so the program never sees them.
      return false;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return false;  // Alt+Enter: full screen
      key = {13, 28};
      return true;
    case SDLK_ESCAPE:
      key = {27, 1};
      return true;
    case SDLK_BACKSPACE:
      key = {8, 14};
      return true;
    case SDLK_TAB:
      key = {9, 15};
      return true;
    default:
      break;
  }
  for (const ExtendedKey& k : EXTENDED) {
    if (k.sym == sym) {
      key = {0, k.scan};
      return true;
    }
  }
  // With Num Lock on, keypad digits arrive as text instead; only with it off do they act as
  // arrows, Home, End and the rest.
  if ((mod & KMOD_NUM) == 0) {
    for (const ExtendedKey& k : KEYPAD) {
      if (k.sym == sym) {
        key = {0, k.scan};
        return true;
      }
    }
  }
  // Ctrl with a letter gives the control codes 1 to 26; no text comes for it.
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
    // For example Ctrl+C: 'c' - 'a' + 1 = 3, with scan code 0.
    key = {uint8_t(sym - SDLK_a + 1), 0};
    return true;
  }
  return false;  // printable keys arrive as text
}

std::string TextToConsole(const char* utf8) {
  std::string out;
  const std::string_view text(utf8);
  for (size_t at = 0; at < text.size();) {
    const char32_t cp = DecodeUtf8(text, at);
    // Control characters and DEL are dropped, and code points that UnicodeToCp437 answers with 0
    // or less are skipped.
    if (cp < 0x20 || cp == 0x7F) continue;
    int c = UnicodeToCp437(cp);
    if (c > 0) out.push_back(char(c));
  }
  return out;
}

void SdlInput::Handle(const SDL_Event& e, Machine& machine) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      ConsoleKey key;
      if (KeyDownToConsole(e.key.keysym.sym, e.key.keysym.mod, key)) {
        machine.PushKey(key.ascii, key.scan);
      }
      break;
    }
    case SDL_TEXTINPUT:
      for (char c : TextToConsole(e.text.text)) machine.PushKey(uint8_t(c), 0);
      break;
    case SDL_MOUSEMOTION:
      parked = false;
      break;
    case SDL_MOUSEWHEEL:
      // A flipped wheel reports the opposite sign, so negating it gives the machine the same sign
      // for the same turn on either setting.
      machine.TurnWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int bit = ButtonBit(e.button.button);
      if (bit < 0) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down) {
        buttons |= 1 << bit;
      } else {
        buttons &= ~(1 << bit);
      }
      // A host that nobody reads from still keeps a bounded list.
      if (changes.size() < 64) changes.push_back({uint8_t(bit), down});
      break;
    }
    default:
      break;
  }
}

void SdlInput::TakeButtonChanges(std::vector<ButtonChange>& out) {
  out.insert(out.end(), changes.begin(), changes.end());
  changes.clear();
}

void WindowToScreen(int wx, int wy, int ww, int wh, int sw, int sh, int& x, int& y) {
  ScreenFit f = FitScreenInWindow(ww, wh, sw, sh);
  // Window pixels map back by dividing out the fit's scale; with the picture at left 0 and scale
  // 2, window x 101 gives column 50. Positions outside the picture are held to its edge.
  x = std::clamp(int((wx - f.left) / f.scale), 0, sw - 1);
  y = std::clamp(int((wy - f.top) / f.scale), 0, sh - 1);
  if (wx < f.left) x = 0;
  if (wy < f.top) y = 0;
}

void ScreenToWindow(int x, int y, int ww, int wh, int sw, int sh, int& wx, int& wy) {
  ScreenFit f = FitScreenInWindow(ww, wh, sw, sh);
  // Half a pixel is added so the pointer lands in the middle of the window area showing that
  // pixel: column 50 at scale 2 and left 0 gives 101, which maps back to 50.
  wx = int(f.left + (x + 0.5) * f.scale);
  wy = int(f.top + (y + 0.5) * f.scale);
}
