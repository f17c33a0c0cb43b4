// The window that shows the graphics modes: the frame buffer pixel for pixel,
// scaled by whole multiples (or, when the window is smaller than the picture,
// by nearest neighbour) and letterboxed as FitScreenInWindow places it. It
// uploads a frame only when it differs from the one shown, since an upload
// costs far more than comparing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host.h"

class SdlDisplay {
 public:
  SdlDisplay() = default;
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // Opens the window for a width x height picture, at the largest whole
  // scale that fits the desktop; false with the reason in `why`.
  bool Open(int width, int height, std::string& why);
  void Close();
  bool IsOpen() const { return window != nullptr; }
  // The window, or null while none is open.
  SDL_Window* Window() const { return window; }

  // The window's own events: size changes and exposure repaint it, Alt+Enter
  // and F11 toggle full screen. True when the event was used up here.
  bool HandleEvent(const SDL_Event& e);

  // Shows `frame` when it differs from what the window shows, and repaints
  // a window that needs it.
  void Show(const DisplayFrame& frame);

  // One refresh of the display the window is on.
  uint64_t RefreshPeriodUs() const { return refreshPeriodUs; }

  // Frames uploaded since the window opened.
  uint64_t Uploads() const { return uploads; }

 private:
  bool MakeTexture(const DisplayFrame& frame);
  void Paint();
  void ToggleFullscreen();

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int pictureWidth = 0;
  int pictureHeight = 0;
  // What the window shows: packed rows of the last uploaded frame.
  std::vector<uint8_t> shown;
  int shownWidth = 0;
  int shownHeight = 0;
  int shownBits = 0;
  bool repaint = false;
  // The window's place and size before full screen, given back after it.
  int windowedX = 0;
  int windowedY = 0;
  int windowedWidth = 0;
  int windowedHeight = 0;
  uint64_t refreshPeriodUs = 16667;
  uint64_t uploads = 0;
};
