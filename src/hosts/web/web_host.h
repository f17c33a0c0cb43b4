// The host for a browser page: the page's clock, a 640 x 480 canvas drawn
// with its 2D context, the page's pointer, keys and wheel, Web Audio, and the
// page itself as the terminal. Every wait yields to the page (ASYNCIFY), so
// that the browser draws, plays and delivers events meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host.h"
#include "hosts/show_pace.h"
#include "hosts/web/web_audio.h"
#include "hosts/web/web_display.h"
#include "hosts/web/web_keys.h"
#include "hosts/web/web_terminal.h"

class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;

  uint64_t Microseconds() override;
  void SleepUntil(uint64_t us) override;
  bool WakesOnInput() override;
  // One yield to the page, ended early by the page's next input event.
  void SleepUntilInput(uint64_t us) override;
  uint64_t InputCount() override { return inputs; }
  void Pump() override;
  void Retrace() override;

  bool OpenDisplay(int width, int height, std::string& why) override;
  void CloseDisplay() override;

  PointerState Pointer() override;
  void WarpPointer(int x, int y) override;
  void TakeButtonChanges(std::vector<ButtonChange>& out) override;

  void SetTitle(std::string_view utf8) override;
  void WriteStdout(std::string_view utf8) override;
  void WriteStderr(std::string_view utf8) override;
  CTerminal& Terminal() override { return terminal; }
  CAudioOutput& Audio() override { return audio; }

  // What the page's events bring (called from the event handlers, while the
  // program waits).
  void KeyDown(ConsoleKey key);
  void PointerMoved(int x, int y);
  void ButtonChanged(int bit, bool down);
  void Wheel(double delta, int mode);

 private:
  // Shows what changed in the frame buffer, at most once a refresh.
  void ShowFrame(bool retrace);
  // Counts an event from the page and ends a rest that waits for one.
  void InputCame();

  double start;
  CShowPace pace;
  std::vector<ConsoleKey> keys;  // not yet given to the machine
  double wheelPending = 0;
  int wheelNotches = 0;  // not yet given to the machine: up positive
  int pointerX = 0;
  int pointerY = 0;
  int buttons = 0;
  bool parked = false;
  std::vector<ButtonChange> changes;
  uint64_t inputs = 0;  // events taken in from the page
  std::vector<DisplayRect> areas;  // changed areas of the frame, taken at each showing
  CWebDisplay display;
  CWebTerminal terminal;
  CWebAudio audio;
};
