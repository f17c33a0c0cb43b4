#include "hosts/desktop/window_queue.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <ctime>

void CWindowQueue::Attach(SDL_Window* window) {
  Detach();
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display != nullptr) {
    fd = ConnectionNumber(info.info.x11.display);
    display = info.info.x11.display;
  }
#else
  (void)window;
#endif
}

bool CWindowQueue::Queued() const {
#if defined(SDL_VIDEO_DRIVER_X11)
  // Events Xlib read from the connection while it did something else wait
  // in its own queue, where the connection no longer shows them.
  return display != nullptr && QLength(static_cast<Display*>(display)) > 0;
#else
  return false;
#endif
}

bool CWindowQueue::MayHaveEvents() const { return WaitForEvents(0); }

bool CWindowQueue::WaitForEvents(uint64_t us) const {
  if (fd < 0 || Queued()) return true;
  pollfd p{fd, POLLIN, 0};
  const timespec timeout{time_t(us / 1000000), long(us % 1000000) * 1000};
  const int ready = ppoll(&p, 1, &timeout, nullptr);
  return ready != 0;  // readable, or interrupted by a signal, or an error
}
