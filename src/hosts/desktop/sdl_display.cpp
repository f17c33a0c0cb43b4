/*
 * Shows the machine's frames in an SDL window by one of two paths chosen when the window opens.
 * The texture path uploads changed rectangles into a streaming texture and lets a renderer scale
 * it. The surface path converts and scales the pixels itself into the window surface through
 * CPixelRows, copying rows the scale repeats. Both paths draw the whole frame when `repaint` is
 * set (after opening, resizing, exposing, restoring or toggling full screen) and otherwise only
 * the rectangles in `changes`. FitScreenInWindow gives the placement. Show does nothing until Open
 * has made a window, and HandleEvent must see the window's events for repaints and the full-screen
 * key to work.
 */
#include "hosts/desktop/sdl_display.h"

#include <algorithm>
#include <cstring>

#include "hosts/pixel_rows.h"
#include "hosts/screen_fit.h"

namespace {

// 1,000,000 / 60 rounded, used until the display reports its own rate.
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
      // RGB888 takes 32 bits per pixel with the top byte unused.
      return SDL_PIXELFORMAT_RGB888;
    default:
      return SDL_PIXELFORMAT_UNKNOWN;
  }
}

// Rounds up, so 15 bits take 2 bytes and 24 bits take 3.
int BytesPerPixel(int bitsPerPixel) { return (bitsPerPixel + 7) / 8; }

Uint32 MapColour(const void* format, uint8_t r, uint8_t g, uint8_t b) {
  return SDL_MapRGB(static_cast<const SDL_PixelFormat*>(format), r, g, b);
}

// The window surface's pixels as the row conversion needs them.
WindowPixelFormat DescribeWindowPixels(const SDL_PixelFormat* f) {
  WindowPixelFormat w;
  w.bytesPerPixel = f->BytesPerPixel;
  // A loss of 0 means the channel keeps all 8 bits. Only then, and without a palette, can bytes be
  // placed by shift alone.
  w.eightBitChannels = f->palette == nullptr && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
  w.redShift = f->Rshift;
  w.greenShift = f->Gshift;
  w.blueShift = f->Bshift;
  w.alwaysSet = f->Amask;
  w.map = MapColour;
  w.mapContext = f;
  return w;
}

}  // namespace

SdlDisplay::~SdlDisplay() { Close(); }

bool SdlDisplay::Open(int width, int height, std::string& why) {
  // A window of the same size is kept as it is, including its full-screen state.
  if (window != nullptr && width == pictureWidth && height == pictureHeight) return true;
  Close();
  // The path is chosen afresh on each open, because Close sets it back to auto.
  path = ResolveVideoPath(wanted);
  // The surface path draws into the window system's own image; SDL would
  // otherwise back the window surface with a renderer's texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && width > 0 && height > 0) {
    // This is the largest whole scale that fits the usable area, and at least 1. For example,
    // 640x480 on a 1920x1040 area gives min(3, 2) = 2, so the window is 1280x960.
    scale = std::max(1, std::min(usable.w / width, usable.h / height));
  }
  window = SDL_CreateWindow("Vetra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                            height * scale, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    why = SDL_GetError();
    return false;
  }
  // Close destroys the window made just above, so a failed open leaves nothing behind.
  if (path == VIDEO_PATH_TEXTURE && !OpenTexturePath(why)) {
    Close();
    return false;
  }
  pictureWidth = width;
  pictureHeight = height;
  // The window can shrink to 320x240, or to the picture's own size when that is smaller.
  SDL_SetWindowMinimumSize(window, std::min(width, 320), std::min(height, 240));
  SDL_ShowCursor(SDL_DISABLE);  // hidden over the window only

  refreshPeriodUs = DEFAULT_REFRESH_US;
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(window);
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) {
    // Integer division: 144 Hz gives 6944 µs.
    refreshPeriodUs = 1000000 / uint64_t(mode.refresh_rate);
  }
  uploads = 0;
  // The first Show after opening draws the whole frame.
  repaint = true;
  return true;
}

bool SdlDisplay::OpenTexturePath(std::string& why) {
  // Paced by the machine's retrace, so no waiting for vertical sync here.
  renderer = SDL_CreateRenderer(window, -1, 0);
  // When no accelerated renderer can be made, the software renderer is tried.
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    why = SDL_GetError();
    return false;
  }
  return true;
}

void SdlDisplay::Close() {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) {
    SDL_DestroyWindow(window);
    // Shows the cursor again, since Open hid it.
    SDL_ShowCursor(SDL_ENABLE);
  }
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  path = VIDEO_PATH_AUTO;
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
        break;
      default:
        break;
    }
    return false;
  }
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
    SDL_Keycode key = e.key.keysym.sym;
    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    // F11, or Alt with either Enter key, toggles full screen. Both the press and the release are
    // reported as handled, so neither reaches the machine. Repeats are ignored, so holding the key
    // does not flicker.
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
    // The windowed size is saved only on the way into full screen, so it is used only once one was
    // recorded.
    if (windowedWidth > 0 && windowedHeight > 0) {
      SDL_SetWindowSize(window, windowedWidth, windowedHeight);
      SDL_SetWindowPosition(window, windowedX, windowedY);
    }
  }
  repaint = true;
}

void SdlDisplay::Show(const DisplayFrame& frame, const std::vector<DisplayRect>& changes) {
  if (window == nullptr || frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) {
    return;
  }
  // With no changes and no repaint, nothing is uploaded or presented.
  if (!repaint && changes.empty()) return;
  if (path == VIDEO_PATH_TEXTURE) {
    ShowOnTexture(frame, changes);
  } else {
    ShowOnSurface(frame, changes);
  }
  repaint = false;
}

// ---- The texture path ------------------------------------------------------

bool SdlDisplay::MakeTexture(const DisplayFrame& frame) {
  Uint32 format = TextureFormat(frame.bitsPerPixel);
  if (format == SDL_PIXELFORMAT_UNKNOWN) return false;
  if (texture != nullptr) {
    Uint32 have = 0;
    int w = 0, h = 0;
    SDL_QueryTexture(texture, &have, nullptr, &w, &h);
    // A texture of the same format and size is kept. Otherwise a new one is made and `repaint` is
    // set, since the new texture holds none of the picture yet.
    if (have == format && w == frame.width && h == frame.height) return true;
    SDL_DestroyTexture(texture);
  }
  texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, frame.width,
                              frame.height);
  if (texture == nullptr) return false;
  // Nearest sampling keeps the picture's pixels sharp when the renderer enlarges them.
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  repaint = true;
  return true;
}

void SdlDisplay::ShowOnTexture(const DisplayFrame& frame, const std::vector<DisplayRect>& changes) {
  if (!MakeTexture(frame)) return;
  int bytes = BytesPerPixel(frame.bitsPerPixel);
  if (repaint) {
    SDL_UpdateTexture(texture, nullptr, frame.pixels, frame.pitch);
  } else {
    for (const DisplayRect& c : changes) {
      SDL_Rect r{c.x, c.y, c.width, c.height};
      // The first byte of the rectangle in the frame. For example, a 16-bit frame with pitch 1280
      // and a rectangle at (10, 2) starts at 2*1280 + 10*2 = 2580. The frame's own pitch lets SDL
      // step down whole rows.
      const uint8_t* at = frame.pixels + size_t(c.y) * size_t(frame.pitch) + size_t(c.x) * bytes;
      SDL_UpdateTexture(texture, &r, at, frame.pitch);
    }
  }
  ++uploads;
  // Each upload is followed by a full present. The clear to black keeps the bars around the fitted
  // picture black.
  PaintTexture();
}

void SdlDisplay::PaintTexture() {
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

// ---- The surface path ------------------------------------------------------

void SdlDisplay::ShowOnSurface(const DisplayFrame& frame, const std::vector<DisplayRect>& changes) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
  ScreenFit f = FitScreenInWindow(surface->w, surface->h, frame.width, frame.height);
  // Prepared on each call from the surface's format as it is now.
  rows.Prepare(DescribeWindowPixels(surface->format), frame.bitsPerPixel);
  // Enlarged in whole steps (the usual window), each picture pixel becomes
  // a square of copies; otherwise each window pixel shows its nearest.
  int whole = f.scale >= 1 ? f.width / frame.width : 0;
  // `whole` is the scale only when both sides are exact multiples. For example, 640x480 shown at
  // 1280x960 gives 2. 640 shown 1000 wide gives 0, and each window pixel then takes its nearest
  // picture pixel.
  if (f.width != frame.width * whole || f.height != frame.height * whole) whole = 0;
  std::vector<DisplayRect> wholeFrame;
  const std::vector<DisplayRect>* areas = &changes;
  if (repaint) {
    // A repaint clears the whole surface, bars included, and then draws the whole frame.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    wholeFrame.push_back({0, 0, frame.width, frame.height});
    areas = &wholeFrame;
  }
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  windowRects.clear();
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  int bytes = surface->format->BytesPerPixel;
  for (const DisplayRect& c : *areas) {
    // Areas are clipped to the frame, and empty ones are skipped.
    int x0 = std::clamp(c.x, 0, frame.width), x1 = std::clamp(c.x + c.width, 0, frame.width);
    int y0 = std::clamp(c.y, 0, frame.height), y1 = std::clamp(c.y + c.height, 0, frame.height);
    if (x0 >= x1 || y0 >= y1) continue;
    // The window pixels whose nearest picture pixel lies in the area: window
    // column d shows picture column (d - left) * width / its width there.
    auto first = [](int p, int shown, int size) { return int((int64_t(p) * shown + size - 1) / size); };
    int dx0 = f.left + first(x0, f.width, frame.width), dx1 = f.left + first(x1, f.width, frame.width);
    int dy0 = f.top + first(y0, f.height, frame.height), dy1 = f.top + first(y1, f.height, frame.height);
    dx0 = std::max(dx0, 0), dy0 = std::max(dy0, 0);
    // Clipped to the surface, since the fitted picture can reach past a window smaller than it.
    dx1 = std::min(dx1, surface->w), dy1 = std::min(dy1, surface->h);
    if (dx0 >= dx1 || dy0 >= dy1) continue;
    if (whole == 0) {
      columns.resize(size_t(dx1 - dx0));
      for (int d = dx0; d < dx1; ++d) {
        // The column map is built per area and only for non-whole scales. Each entry is the
        // picture column that one window column shows.
        columns[size_t(d - dx0)] = int(int64_t(d - f.left) * frame.width / f.width);
      }
    }
    int lastSource = -1;
    uint8_t* lastRow = nullptr;
    size_t rowBytes = size_t(dx1 - dx0) * size_t(bytes);
    for (int d = dy0; d < dy1; ++d) {
      int sy = whole > 0 ? (d - f.top) / whole : int(int64_t(d - f.top) * frame.height / f.height);
      uint8_t* to = pixels + size_t(d) * size_t(surface->pitch) + size_t(dx0) * size_t(bytes);
      // Window rows that show the same picture row as the row above are copied from the first
      // converted one. At scale 2 every second row is a memcpy.
      if (sy == lastSource) {
        std::memcpy(to, lastRow, rowBytes);  // a row repeated by the scale
        continue;
      }
      const uint8_t* from = frame.pixels + size_t(sy) * size_t(frame.pitch);
      if (whole > 0) {
        rows.ConvertScaled(from, dx0 - f.left, whole, dx1 - dx0, to);
      } else {
        rows.ConvertMapped(from, columns.data(), dx1 - dx0, to);
      }
      lastSource = sy;
      lastRow = to;
    }
    // The window rectangles that were drawn, kept for the partial update below.
    windowRects.push_back({dx0, dy0, dx1 - dx0, dy1 - dy0});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (repaint) {
    // A repaint pushes the whole surface. Otherwise only the drawn rectangles go to the screen.
    SDL_UpdateWindowSurface(window);
  } else if (!windowRects.empty()) {
    SDL_UpdateWindowSurfaceRects(window, windowRects.data(), int(windowRects.size()));
  }
  // Counts the Shows that reached the surface, as ShowOnTexture counts its uploads.
  ++uploads;
}
