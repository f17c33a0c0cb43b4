// The host for users: real time, the terminal the program was started from,
// and an SDL window while a graphics mode is set.
#pragma once

#include <cstdint>
#include <string>

#include "machine/host.h"
#include "machine/sdl_input.h"

struct SDL_Window;

class SdlHost : public Host {
 public:
  SdlHost();
  ~SdlHost() override;

  uint64_t Microseconds() override;
  void SleepUntil(uint64_t us) override;
  void Pump() override;

  bool OpenDisplay(int width, int height, std::string& why) override;
  void CloseDisplay() override;

  // The system pointer over the window (sdl_pointer.cpp).
  PointerState Pointer() override;
  void WarpPointer(int x, int y) override;
  void TakeButtonChanges(std::vector<ButtonChange>& out) override;

  void WriteStdout(std::string_view utf8) override;
  void WriteStderr(std::string_view utf8) override;
  void ShowTextScreen(const uint8_t* cells) override;

 private:
  uint64_t start;
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  SdlInput input;
};
