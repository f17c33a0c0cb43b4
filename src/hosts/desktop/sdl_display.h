// The window that shows the graphics modes: the frame buffer pixel for pixel,
// scaled by whole multiples (or, when the window is smaller than the picture,
// by nearest neighbour) and letterboxed as FitScreenInWindow places it. Only
// the areas the machine reports changed travel to the window, by one of two
// paths: the window's own surface, converted and scaled here and handed over
// with SDL_UpdateWindowSurfaceRects (no graphics library loaded), or a
// streaming texture drawn by SDL's renderer (a GPU scales it).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host.h"
#include "hosts/pixel_rows.h"
#include "hosts/desktop/video_path.h"

class SdlDisplay {
 public:
  SdlDisplay() = default;
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // The path windows opened from now on use; VIDEO_PATH_AUTO picks one for
  // the machine when the first window opens.
  void SetPath(VideoPath path) { wanted = path; }
  // The path of the open window (VIDEO_PATH_AUTO while none is open).
  VideoPath Path() const { return path; }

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

  // Shows the areas `changes` of `frame` (the whole picture after the
  // window's own changes), and repaints a window that needs it.
  void Show(const DisplayFrame& frame, const std::vector<DisplayRect>& changes);

  // One refresh of the display the window is on.
  uint64_t RefreshPeriodUs() const { return refreshPeriodUs; }

  // Times areas were handed to the window since it opened.
  uint64_t Uploads() const { return uploads; }

 private:
  bool OpenTexturePath(std::string& why);
  void ShowOnTexture(const DisplayFrame& frame, const std::vector<DisplayRect>& changes);
  void ShowOnSurface(const DisplayFrame& frame, const std::vector<DisplayRect>& changes);
  bool MakeTexture(const DisplayFrame& frame);
  void PaintTexture();
  void ToggleFullscreen();

  VideoPath wanted = VIDEO_PATH_AUTO;
  VideoPath path = VIDEO_PATH_AUTO;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int pictureWidth = 0;
  int pictureHeight = 0;
  // The whole picture must be shown again (a new window, a new size, exposure).
  bool repaint = false;
  // The window's place and size before full screen, given back after it.
  int windowedX = 0;
  int windowedY = 0;
  int windowedWidth = 0;
  int windowedHeight = 0;
  uint64_t refreshPeriodUs = 16667;
  uint64_t uploads = 0;
  // The surface path's work: picture rows into the window's pixels, each
  // window column's picture column (when not enlarged in whole steps), and
  // the window areas handed over.
  CPixelRows rows;
  std::vector<int> columns;
  std::vector<SDL_Rect> windowRects;
};
