// A private X server for a test: Xvfb on a display number that no one else
// uses, reachable through the local socket only, with an Xlib connection
// that reads window contents and asks windows to close as a window manager
// would. Input goes through xdotool (XTEST), as a user's would.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/child_process.h"

struct _XDisplay;

// A window's picture: width x height pixels of 8-bit red, green, blue.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  // The pixel at (x, y) cut back to 5:6:5: the top bits of each colour,
  // which any widening of a 5:6:5 pixel keeps.
  uint16_t Pixel565(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
  }
};

class XServer {
 public:
  static constexpr int SCREEN_WIDTH = 800;
  static constexpr int SCREEN_HEIGHT = 600;

  XServer() = default;
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Starts Xvfb (its messages into `log`) and connects to it.
  bool Start(const std::filesystem::path& log, std::string& why);
  void Stop();
  // ":N", the value of DISPLAY for programs shown on this server.
  const std::string& Name() const { return name; }

  // Runs xdotool with `args` on this server; true when it succeeded.
  bool Xdotool(const std::vector<std::string>& args, std::string* out = nullptr,
               std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The first window named exactly `title` that appears within `limit`; 0 when none did.
  unsigned long WaitForWindow(const std::string& title, std::chrono::milliseconds limit);

  // The window's size; false when it is gone.
  bool WindowSize(unsigned long window, int& width, int& height);
  // What the window shows; false when it is gone or not shown.
  bool Capture(unsigned long window, Picture& picture);
  // The window manager's request to close (WM_DELETE_WINDOW).
  bool AskToClose(unsigned long window);

 private:
  bool Launch(int number, const std::filesystem::path& log, std::string& why);

  ChildProcess server;
  std::string name;
  _XDisplay* display = nullptr;
};
