// The host for users: real time, the terminal the program was started from,
// an SDL window while a graphics mode is set, and SDL's audio output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/curses_terminal.h"
#include "machine/host.h"
#include "machine/sdl_audio.h"
#include "machine/sdl_input.h"
#include "machine/video_path.h"

class SdlDisplay;

class SdlHost : public Host {
 public:
  // `path`: how the window is drawn (video_path.h).
  explicit SdlHost(VideoPath path = VIDEO_PATH_AUTO);
  ~SdlHost() override;

  uint64_t Microseconds() override;
  void SleepUntil(uint64_t us) override;
  void Pump() override;
  uint64_t RefreshPeriodUs() override;
  void Retrace() override;

  bool OpenDisplay(int width, int height, std::string& why) override;
  void CloseDisplay() override;

  // The system pointer over the window (sdl_pointer.cpp).
  PointerState Pointer() override;
  void WarpPointer(int x, int y) override;
  void TakeButtonChanges(std::vector<ButtonChange>& out) override;

  void WriteStdout(std::string_view utf8) override;
  void WriteStderr(std::string_view utf8) override;
  CTerminal& Terminal() override { return terminal; }
  CAudioOutput& Audio() override { return audio; }

 private:
  // F12: the frame buffer as a PNG file in the current directory.
  void SaveScreen();
  // Shows what changed in the frame buffer, at most once a refresh.
  void ShowFrame(bool retrace);

  uint64_t start;
  bool videoStarted = false;
  std::unique_ptr<SdlDisplay> display;
  uint64_t lastShownUs = 0;
  uint64_t lastRetraceUs = 0;
  uint64_t lastPumpUs = 0;
  std::vector<DisplayRect> changes;
  bool firstFrameShown = false;
  SdlInput input;
  CCursesTerminal terminal;
  CSdlAudio audio;
};
