// The window's pointer as the mouse driver sees it: the system pointer over
// the window, mapped onto the screen the window shows.
#include <SDL.h>

#include "machine/mouse_driver.h"
#include "hosts/desktop/sdl_display.h"
#include "hosts/desktop/sdl_host.h"

PointerState SdlHost::Pointer() {
  PointerState p;
  p.buttons = input.Buttons();
  SDL_Window* window = display->Window();
  if (input.Parked(p.x, p.y) || window == nullptr) return p;
  int wx = 0, wy = 0, ww = 0, wh = 0;
  SDL_GetMouseState(&wx, &wy);
  SDL_GetWindowSize(window, &ww, &wh);
  WindowToScreen(wx, wy, ww, wh, MouseDriver::SCREEN_WIDTH, MouseDriver::SCREEN_HEIGHT, p.x, p.y);
  return p;
}

void SdlHost::WarpPointer(int x, int y) {
  input.Park(x, y);
  SDL_Window* window = display->Window();
  if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
  int ww = 0, wh = 0, wx = 0, wy = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  ScreenToWindow(x, y, ww, wh, MouseDriver::SCREEN_WIDTH, MouseDriver::SCREEN_HEIGHT, wx, wy);
  SDL_WarpMouseInWindow(window, wx, wy);
}

void SdlHost::TakeButtonChanges(std::vector<ButtonChange>& out) { input.TakeButtonChanges(out); }
