/*
 * Turns the window's SDL events into what the machine takes in. KeyDownToConsole handles the keys
 * that bring no text: the fixed KEYS table, the keypad's second meanings and Ctrl with a letter.
 * Printable characters wait for SDL_TEXTINPUT, which TextToConsole turns into code page 437 bytes.
 * Handle pushes both kinds onto the machine's keyboard queue, keeps held buttons as a bit mask and
 * stores their changes until TakeButtonChanges drains them. WindowToScreen and ScreenToWindow
 * convert pointer positions through the same FitScreenInWindow placement that the display
 * letterboxes by.
 */
#include "hosts/desktop/sdl_input.h"

#include <SDL.h>

#include <algorithm>

#include "format/code_page.h"
#include "format/utf8.h"
#include "hosts/console_keys.h"
#include "machine/machine.h"
#include "hosts/screen_fit.h"

namespace {

struct SdlKey {
  SDL_Keycode sym;
  PcKey key;
};

// The window's keys that are console keys whatever the modifiers.
constexpr SdlKey KEYS[] = {
    {SDLK_ESCAPE, PcKey::ESCAPE}, {SDLK_BACKSPACE, PcKey::BACKSPACE}, {SDLK_TAB, PcKey::TAB},
    {SDLK_F1, PcKey::F1},         {SDLK_F2, PcKey::F2},               {SDLK_F3, PcKey::F3},
    {SDLK_F4, PcKey::F4},         {SDLK_F5, PcKey::F5},               {SDLK_F6, PcKey::F6},
    {SDLK_F7, PcKey::F7},         {SDLK_F8, PcKey::F8},               {SDLK_F9, PcKey::F9},
    {SDLK_F10, PcKey::F10},       {SDLK_UP, PcKey::UP},               {SDLK_LEFT, PcKey::LEFT},
    {SDLK_RIGHT, PcKey::RIGHT},   {SDLK_DOWN, PcKey::DOWN},           {SDLK_HOME, PcKey::HOME},
    {SDLK_END, PcKey::END},       {SDLK_PAGEUP, PcKey::PAGE_UP},      {SDLK_PAGEDOWN, PcKey::PAGE_DOWN},
    {SDLK_INSERT, PcKey::INSERT}, {SDLK_DELETE, PcKey::DELETE},
};

// The keypad's second meaning when Num Lock is off.
constexpr SdlKey KEYPAD[] = {
    {SDLK_KP_8, PcKey::UP},   {SDLK_KP_4, PcKey::LEFT},    {SDLK_KP_6, PcKey::RIGHT},
    {SDLK_KP_2, PcKey::DOWN}, {SDLK_KP_7, PcKey::HOME},    {SDLK_KP_1, PcKey::END},
    {SDLK_KP_9, PcKey::PAGE_UP}, {SDLK_KP_3, PcKey::PAGE_DOWN}, {SDLK_KP_0, PcKey::INSERT},
    {SDLK_KP_PERIOD, PcKey::DELETE},
};

// Gives SDL's left, right and middle buttons bits 0 to 2 of the button mask; any other button gets
// -1, and Handle then ignores it.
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

// The order matters: F11, F12 and Alt+Enter are refused first so they reach the window, then the
// KEYS table, then the keypad only while KMOD_NUM is clear, then Ctrl with a letter. With Num Lock
// on, keypad digits fall through to false and arrive as text.
bool KeyDownToConsole(int32_t sym, uint16_t mod, ConsoleKey& key) {
  bool alt = (mod & KMOD_ALT) != 0;
  bool ctrl = (mod & KMOD_CTRL) != 0;
  switch (sym) {
    case SDLK_F11:
    case SDLK_F12:
      return false;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return false;  // Alt+Enter: full screen
      key = ConsoleKeyOf(PcKey::ENTER);
      return true;
    default:
      break;
  }
  for (const SdlKey& k : KEYS) {
    if (k.sym == sym) {
      key = ConsoleKeyOf(k.key);
      return true;
    }
  }
  if ((mod & KMOD_NUM) == 0) {
    for (const SdlKey& k : KEYPAD) {
      if (k.sym == sym) {
        key = ConsoleKeyOf(k.key);
        return true;
      }
    }
  }
  // Ctrl with a letter gives the control codes 1 to 26; no text comes for it.
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
    // The letter's offset picks the code: Ctrl+C gives sym - SDLK_a = 2, so 'a' + 2 = 'c'.
    key = CtrlLetterKey(char('a' + (sym - SDLK_a)));
    return true;
  }
  return false;  // printable keys arrive as text
}

std::string TextToConsole(const char* utf8) {
  std::string out;
  const std::string_view text(utf8);
  // The loop never advances `at` itself; it depends on DecodeUtf8 moving it past each character,
  // including the control characters skipped below.
  for (size_t at = 0; at < text.size();) {
    const char32_t cp = DecodeUtf8(text, at);
    if (cp < 0x20 || cp == 0x7F) continue;
    int c = UnicodeToCp437(cp);
    // Only results above zero are kept, so a character the code page has no byte for is dropped.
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
      // Real movement ends a parked position, so Pointer reads the system pointer again.
      parked = false;
      break;
    case SDL_MOUSEWHEEL:
      // An event marked flipped carries an inverted y, and negating it gives the machine the same
      // sign for the same wheel motion.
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

// Appends to `out` without clearing it, then empties the stored list, so each change is handed
// over once.
void SdlInput::TakeButtonChanges(std::vector<ButtonChange>& out) {
  out.insert(out.end(), changes.begin(), changes.end());
  changes.clear();
}

void WindowToScreen(int wx, int wy, int ww, int wh, int sw, int sh, int& x, int& y) {
  ScreenFit f = FitScreenInWindow(ww, wh, sw, sh);
  // The window offset is divided by the scale: with f.left 40 and f.scale 2, wx 45 gives screen x
  // 2; clamping keeps the result inside the screen.
  x = std::clamp(int((wx - f.left) / f.scale), 0, sw - 1);
  y = std::clamp(int((wy - f.top) / f.scale), 0, sh - 1);
  if (wx < f.left) x = 0;
  if (wy < f.top) y = 0;
}

void ScreenToWindow(int x, int y, int ww, int wh, int sw, int sh, int& wx, int& wy) {
  ScreenFit f = FitScreenInWindow(ww, wh, sw, sh);
  // The added 0.5 aims at the pixel's centre: x 2 with f.left 40 and f.scale 2 gives wx 45, which
  // WindowToScreen maps back to 2.
  wx = int(f.left + (x + 0.5) * f.scale);
  wy = int(f.top + (y + 0.5) * f.scale);
}
