#include "e2e/x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <sstream>
#include <thread>

namespace {

// Display numbers tried, well above those people start servers on by hand.
constexpr int FIRST_DISPLAY = 120;
constexpr int LAST_DISPLAY = 400;
constexpr int START_LIMIT_MS = 15000;
constexpr int MAX_ATTEMPTS = 5;

int lastError = 0;

// A window that goes while a request about it is on its way is an answer,
// not a reason to end the test program.
int KeepErrors(Display*, XErrorEvent* e) {
  lastError = e->error_code;
  return 0;
}

// A number is in use while its socket or its lock file exists.
bool InUse(int n) {
  std::error_code ec;
  std::string number = std::to_string(n);
  return std::filesystem::exists("/tmp/.X11-unix/X" + number, ec) ||
         std::filesystem::exists("/tmp/.X" + number + "-lock", ec);
}

// Shift and width of a colour mask, for reading its field out of a pixel.
void MaskField(unsigned long mask, int& shift, int& bits) {
  shift = 0;
  bits = 0;
  if (mask == 0) return;
  while ((mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  while ((mask & 1) != 0) {
    mask >>= 1;
    ++bits;
  }
}

uint8_t Field(unsigned long pixel, int shift, int bits) {
  unsigned long v = (pixel >> shift) & ((1ul << bits) - 1);
  if (bits >= 8) return uint8_t(v >> (bits - 8));
  return uint8_t(v * 255 / ((1ul << bits) - 1));
}

}  // namespace

XServer::~XServer() { Stop(); }

bool XServer::Start(const std::filesystem::path& log, std::string& why) {
  Stop();
  int attempts = 0;
  for (int n = FIRST_DISPLAY; n <= LAST_DISPLAY && attempts < MAX_ATTEMPTS; ++n) {
    if (InUse(n)) continue;
    // A server started by someone else between the check and the start
    // makes ours fail; the next number is tried then.
    if (Launch(n, log, why)) return true;
    ++attempts;
  }
  if (why.empty()) why = "no free display number";
  return false;
}

bool XServer::Launch(int n, const std::filesystem::path& log, std::string& why) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    why = "pipe failed";
    return false;
  }
  std::string number = std::to_string(n);
  ChildOptions o;
  // -displayfd: the server writes its number there once it listens, which
  // also proves that the display is this server's.
  o.argv = {"Xvfb", ":" + number, "-screen", "0",
            std::to_string(SCREEN_WIDTH) + "x" + std::to_string(SCREEN_HEIGHT) + "x24",
            "-nolisten", "tcp", "-displayfd", "3"};
  o.env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY"});
  o.err = log;
  o.fds = {{ready[1], 3}};
  bool started = server.Start(o, why);
  close(ready[1]);
  std::string answer;
  if (started) {
    pollfd p{ready[0], POLLIN, 0};
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_LIMIT_MS);
    while (answer.find('\n') == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) break;
      char buffer[32];
      ssize_t got = read(ready[0], buffer, sizeof buffer);
      if (got <= 0) break;  // the server ended without listening
      answer.append(buffer, size_t(got));
    }
  }
  close(ready[0]);
  if (!started) return false;
  if (answer != number + "\n") {
    server.Stop();
    why = "Xvfb did not start on :" + number + " (see " + log.string() + ")";
    return false;
  }
  name = ":" + number;
  XSetErrorHandler(KeepErrors);
  display = XOpenDisplay(name.c_str());
  if (display == nullptr) {
    why = "cannot connect to our own Xvfb on " + name;
    Stop();
    return false;
  }
  return true;
}

void XServer::Stop() {
  if (display != nullptr) XCloseDisplay(display);
  display = nullptr;
  server.Stop();
  name.clear();
}

bool XServer::Xdotool(const std::vector<std::string>& args, std::string* out,
                      std::chrono::milliseconds limit) {
  if (display == nullptr) return false;
  ChildOptions o;
  o.argv = {"xdotool"};
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  o.env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY"});
  o.env.push_back("DISPLAY=" + name);
  return RunCommand(o, limit, out) == 0;
}

unsigned long XServer::WaitForWindow(const std::string& title, std::chrono::milliseconds limit) {
  // A search can fail at once when a window it looks at changes or goes
  // meanwhile (a program starting up renames its window): it is tried again
  // until the time is up.
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds(0)) return 0;
    std::string out;
    if (Xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, &out, left)) {
      std::istringstream lines(out);
      unsigned long window = 0;
      lines >> window;
      if (window != 0) return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool XServer::WindowSize(unsigned long window, int& width, int& height) {
  if (display == nullptr) return false;
  XWindowAttributes a;
  lastError = 0;
  if (XGetWindowAttributes(display, window, &a) == 0 || lastError != 0) return false;
  width = a.width;
  height = a.height;
  return true;
}

bool XServer::Capture(unsigned long window, Picture& picture) {
  if (display == nullptr) return false;
  XWindowAttributes a;
  lastError = 0;
  if (XGetWindowAttributes(display, window, &a) == 0 || lastError != 0) return false;
  if (a.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  XSync(display, False);
  if (image == nullptr) return false;
  int rs, rb, gs, gb, bs, bb;
  MaskField(image->red_mask, rs, rb);
  MaskField(image->green_mask, gs, gb);
  MaskField(image->blue_mask, bs, bb);
  picture.width = a.width;
  picture.height = a.height;
  picture.rgb.resize(size_t(a.width) * a.height * 3);
  uint8_t* out = picture.rgb.data();
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x, out += 3) {
      unsigned long pixel = XGetPixel(image, x, y);
      out[0] = Field(pixel, rs, rb);
      out[1] = Field(pixel, gs, gb);
      out[2] = Field(pixel, bs, bb);
    }
  }
  XDestroyImage(image);
  return true;
}

bool XServer::AskToClose(unsigned long window) {
  if (display == nullptr) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  lastError = 0;
  XSendEvent(display, window, False, NoEventMask, &e);
  XSync(display, False);
  return lastError == 0;
}
