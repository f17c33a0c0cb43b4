// Whether the window system may have something for the window's event queue,
// asked without SDL's full event pump. A pump on X11 costs several reads of
// the connection, locks and a walk of Xlib's queue; at rest, once a frame,
// that is a good part of what the reader costs. A readable connection is one
// system call. Other window systems have no such question: the queue is
// pumped as always.
#pragma once

#include <cstdint>

struct SDL_Window;

class CWindowQueue {
 public:
  // The window system's connection behind the window (X11 only); none for others.
  void Attach(SDL_Window* window);
  void Detach() {
    fd = -1;
    display = nullptr;
  }
  // True when the connection has data to read or Xlib holds events already
  // read, or when the answer is not known (no connection that can be asked);
  // false only when nothing waits.
  bool MayHaveEvents() const;
  // Whether WaitForEvents can be woken by the window system.
  bool CanWait() const { return fd >= 0; }
  // Blocks for up to `us` microseconds until MayHaveEvents would be true;
  // true when it is (or a signal arrived), false when the time ran out.
  bool WaitForEvents(uint64_t us) const;

 private:
  bool Queued() const;

  int fd = -1;
  void* display = nullptr;  // Xlib's Display
};
