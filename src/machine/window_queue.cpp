/*
 * Finds the X11 connection's file descriptor behind an SDL window so that a caller can check,
 * without blocking, whether the connection has input waiting.
 */
#include "machine/window_queue.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

void CWindowQueue::Attach(SDL_Window* window) {
  fd = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display != nullptr) {
    fd = ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
}

bool CWindowQueue::MayHaveEvents() const {
  // With no descriptor (no X11, or no window), the answer is always yes, so no events are missed.
  if (fd < 0) return true;
  pollfd p{fd, POLLIN, 0};
  // A zero timeout returns at once, and an error (-1) also counts as maybe.
  return poll(&p, 1, 0) != 0;
}
