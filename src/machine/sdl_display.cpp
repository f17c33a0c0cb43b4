#include "machine/sdl_display.h"

#include <algorithm>
#include <cstring>

#include "machine/screen_fit.h"

namespace {

constexpr uint64_t DEFAULT_REFRESH_US = 16667;  // 60 Hz

Uint32 TextureFormat(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 15:
      return SDL_PIXELFORMAT_RGB555;
    case 16:
      return SDL_PIXELFORMAT_RGB565;
    case 24:
      return SDL_PIXELFORMAT_BGR24;  // bytes blue, green, red
    case 32:
      return SDL_PIXELFORMAT_RGB888;
    default:
      return SDL_PIXELFORMAT_UNKNOWN;
  }
}

int BytesPerPixel(int bitsPerPixel) { return (bitsPerPixel + 7) / 8; }

}  // namespace

SdlDisplay::~SdlDisplay() { Close(); }

bool SdlDisplay::Open(int width, int height, std::string& why) {
  if (window != nullptr && width == pictureWidth && height == pictureHeight) return true;
  Close();
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && width > 0 && height > 0) {
    scale = std::max(1, std::min(usable.w / width, usable.h / height));
  }
  window = SDL_CreateWindow("Vetra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                            height * scale, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    why = SDL_GetError();
    return false;
  }
  // Paced by the machine's retrace, so no waiting for vertical sync here.
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    why = SDL_GetError();
    Close();
    return false;
  }
  pictureWidth = width;
  pictureHeight = height;
  SDL_SetWindowMinimumSize(window, std::min(width, 320), std::min(height, 240));
  SDL_ShowCursor(SDL_DISABLE);  // hidden over the window only

  refreshPeriodUs = DEFAULT_REFRESH_US;
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(window);
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) {
    refreshPeriodUs = 1000000 / uint64_t(mode.refresh_rate);
  }
  uploads = 0;
  repaint = true;
  Paint();
  return true;
}

void SdlDisplay::Close() {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) {
    SDL_DestroyWindow(window);
    SDL_ShowCursor(SDL_ENABLE);
  }
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  shown.clear();
  shownWidth = shownHeight = shownBits = 0;
  pictureWidth = pictureHeight = 0;
}

bool SdlDisplay::HandleEvent(const SDL_Event& e) {
  if (window == nullptr) return false;
  if (e.type == SDL_WINDOWEVENT) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED:
        repaint = true;
        Paint();
        break;
      default:
        break;
    }
    return false;
  }
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
    SDL_Keycode key = e.key.keysym.sym;
    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    bool toggle = key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER));
    if (!toggle) return false;
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0) ToggleFullscreen();
    return true;
  }
  return false;
}

void SdlDisplay::ToggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) {
    // Full screen is a request to the window manager; where none answers it
    // (none running, or a simple one) the window kept its place and size
    // while SDL took it for the display's, and the picture, centred for
    // that size, came out shifted and cut. The window is first moved and
    // sized onto the display itself, which holds with or without a manager.
    SDL_GetWindowPosition(window, &windowedX, &windowedY);
    SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    SDL_Rect bounds;
    int index = SDL_GetWindowDisplayIndex(window);
    if (index >= 0 && SDL_GetDisplayBounds(index, &bounds) == 0) {
      SDL_SetWindowPosition(window, bounds.x, bounds.y);
      SDL_SetWindowSize(window, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window, 0);
    if (windowedWidth > 0 && windowedHeight > 0) {
      SDL_SetWindowSize(window, windowedWidth, windowedHeight);
      SDL_SetWindowPosition(window, windowedX, windowedY);
    }
  }
  repaint = true;
  Paint();
}

bool SdlDisplay::MakeTexture(const DisplayFrame& frame) {
  Uint32 format = TextureFormat(frame.bitsPerPixel);
  if (format == SDL_PIXELFORMAT_UNKNOWN) return false;
  if (texture != nullptr) {
    Uint32 have = 0;
    int w = 0, h = 0;
    SDL_QueryTexture(texture, &have, nullptr, &w, &h);
    if (have == format && w == frame.width && h == frame.height) return true;
    SDL_DestroyTexture(texture);
  }
  texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, frame.width,
                              frame.height);
  if (texture == nullptr) return false;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  return true;
}

void SdlDisplay::Show(const DisplayFrame& frame) {
  if (window == nullptr || frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) {
    return;
  }
  size_t row = size_t(frame.width) * BytesPerPixel(frame.bitsPerPixel);
  bool sameShape = frame.width == shownWidth && frame.height == shownHeight &&
                   frame.bitsPerPixel == shownBits;
  int firstChanged = sameShape ? frame.height : 0;
  if (sameShape) {
    if (size_t(frame.pitch) == row) {
      // One comparison of the whole picture when its rows are packed.
      if (std::memcmp(shown.data(), frame.pixels, row * frame.height) != 0) firstChanged = 0;
    } else {
      for (int y = 0; y < frame.height; ++y) {
        if (std::memcmp(shown.data() + row * y, frame.pixels + size_t(frame.pitch) * y, row) != 0) {
          firstChanged = y;
          break;
        }
      }
    }
  }
  if (firstChanged < frame.height) {
    shown.resize(row * frame.height);
    for (int y = firstChanged; y < frame.height; ++y) {
      std::memcpy(shown.data() + row * y, frame.pixels + size_t(frame.pitch) * y, row);
    }
    shownWidth = frame.width;
    shownHeight = frame.height;
    shownBits = frame.bitsPerPixel;
    if (MakeTexture(frame)) {
      SDL_UpdateTexture(texture, nullptr, shown.data(), int(row));
      ++uploads;
    }
    repaint = true;
  }
  if (repaint) Paint();
}

void SdlDisplay::Paint() {
  if (renderer == nullptr) return;
  repaint = false;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer, &outW, &outH);
  if (texture != nullptr && outW > 0 && outH > 0) {
    ScreenFit f = FitScreenInWindow(outW, outH, pictureWidth, pictureHeight);
    SDL_Rect to{f.left, f.top, f.width, f.height};
    SDL_RenderCopy(renderer, texture, nullptr, &to);
  }
  SDL_RenderPresent(renderer);
}
