// The host for users: real time, the terminal the program was started from,
// an SDL window while a graphics mode is set, and SDL's audio output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/desktop/curses_terminal.h"
#include "machine/host.h"
#include "hosts/desktop/sdl_audio.h"
#include "hosts/desktop/sdl_input.h"
#include "hosts/show_pace.h"
#include "hosts/desktop/video_path.h"
#include "hosts/desktop/window_queue.h"

class SdlDisplay;

class SdlHost : public Host {
 public:
  // `path`: how the window is drawn (video_path.h).
  explicit SdlHost(VideoPath path = VIDEO_PATH_AUTO);
  ~SdlHost() override;

  uint64_t Microseconds() override;
  void SleepUntil(uint64_t us) override;
  bool WakesOnInput() override;
  void SleepUntilInput(uint64_t us) override;
  uint64_t InputCount() override { return inputs; }
  void Pump() override;
  uint64_t RefreshPeriodUs() override;
  void Retrace() override;

  bool OpenDisplay(int width, int height, std::string& why) override;
  void CloseDisplay() override;

  // The system pointer over the window (sdl_pointer.cpp).
  PointerState Pointer() override;
  void WarpPointer(int x, int y) override;
  void TakeButtonChanges(std::vector<ButtonChange>& out) override;

  void SetTitle(std::string_view utf8) override;
  void WriteStdout(std::string_view utf8) override;
  void WriteStderr(std::string_view utf8) override;
  CTerminal& Terminal() override { return terminal; }
  CAudioOutput& Audio() override { return audio; }
  // Settings as files in the user's settings folder (settings_files.h).
  bool ReadSetting(std::string_view name, std::string& text) override;
  std::string WriteSetting(std::string_view name, std::string_view text) override;
  std::string SettingPlace(std::string_view name) override;

 private:
  // F12: the frame buffer as a PNG file in the current directory.
  void SaveScreen();
  // Puts the program's title, and the last notice, on the window.
  void ShowTitle();
  // Shows what changed in the frame buffer, at most once a refresh.
  void ShowFrame(bool retrace);

  uint64_t start;
  std::string title = "Vetra";
  // What the host has to tell (where F12 saved the screen, or why it could
  // not), shown after the title until the program sets another.
  std::string notice;
  bool videoStarted = false;
  std::unique_ptr<SdlDisplay> display;
  CShowPace pace;
  uint64_t lastPumpUs = 0;
  // The last full pump of SDL's events, and whether the host has called the
  // window system since (a call may read events into Xlib's own queue).
  uint64_t lastFullPumpUs = 0;
  bool calledWindowSystem = true;
  CWindowQueue queue;
  std::vector<DisplayRect> changes;
  bool firstFrameShown = false;
  uint64_t inputs = 0;  // SDL events taken in
  SdlInput input;
  CCursesTerminal terminal;
  CSdlAudio audio;
};
