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

// One picture pixel as 8-bit red, green and blue.
struct Rgb {
  uint8_t r, g, b;
};

Rgb ReadPixel(const uint8_t* row, int x, int bitsPerPixel) {
  auto widen = [](unsigned v, int bits) { return uint8_t((v << (8 - bits)) | (v >> (2 * bits - 8))); };
  switch (bitsPerPixel) {
    case 15: {
      unsigned p = unsigned(row[2 * x]) | unsigned(row[2 * x + 1]) << 8;
      return {widen((p >> 10) & 31, 5), widen((p >> 5) & 31, 5), widen(p & 31, 5)};
    }
    case 16: {
      unsigned p = unsigned(row[2 * x]) | unsigned(row[2 * x + 1]) << 8;
      return {widen((p >> 11) & 31, 5), widen((p >> 5) & 63, 6), widen(p & 31, 5)};
    }
    case 24:
      return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    case 32:
      return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    default:
      return {0, 0, 0};
  }
}

// Writes one window row from one picture row through `columns` (the picture
// column of each window pixel). Hi-colour pictures on a window of 8-bit
// channels in 32-bit pixels, the usual case, go through two tables, one for
// each byte of the picture pixel; anything else through SDL_MapRGB.
class CRowConverter {
 public:
  void Prepare(const SDL_PixelFormat* to, int bitsPerPixel) {
    if (to == format && to->format == formatCode && bitsPerPixel == bits) return;
    format = to;
    formatCode = to->format;
    bits = bitsPerPixel;
    fast = to->BytesPerPixel == 4 && to->Rloss == 0 && to->Gloss == 0 && to->Bloss == 0 &&
           (bits == 15 || bits == 16);
    if (!fast) return;
    int greenBits = bits == 16 ? 6 : 5;
    int redShift = bits == 16 ? 11 : 10;
    for (unsigned byte = 0; byte < 256; ++byte) {
      low[byte] = Pack(byte, 0, greenBits, redShift);
      high[byte] = Pack(0, byte << 8, greenBits, redShift);
    }
  }

  // `column` null: the picture's columns from `first` on, one for one.
  void Convert(const uint8_t* from, uint8_t* to, const int* column, int first, int n) const {
    if (fast && column == nullptr) {
      const auto* source = reinterpret_cast<const uint16_t*>(from) + first;
      auto* target = reinterpret_cast<uint32_t*>(to);
      for (int i = 0; i < n; ++i) target[i] = low[source[i] & 0xFF] | high[source[i] >> 8];
      return;
    }
    if (fast) {
      const auto* source = reinterpret_cast<const uint16_t*>(from);
      auto* target = reinterpret_cast<uint32_t*>(to);
      for (int i = 0; i < n; ++i) {
        uint16_t p = source[column[i]];
        target[i] = low[p & 0xFF] | high[p >> 8];
      }
      return;
    }
    int bytes = format->BytesPerPixel;
    for (int i = 0; i < n; ++i) {
      Rgb c = ReadPixel(from, column != nullptr ? column[i] : first + i, bits);
      Uint32 v = SDL_MapRGB(format, c.r, c.g, c.b);
      std::memcpy(to + size_t(i) * bytes, &v, size_t(bytes));  // little-endian hosts
    }
  }

 private:
  // The window pixel that the bits of one byte of a picture pixel give alone.
  // Each channel is widened by copying its top bits down; the bits that one
  // byte gives land apart from those the other gives, so the two tables'
  // values OR together into the whole pixel.
  Uint32 Pack(unsigned lowByte, unsigned highBits, int greenBits, int redShift) const {
    unsigned p = lowByte | highBits;
    unsigned r5 = (p >> redShift) & 31, g = (p >> 5) & ((1u << greenBits) - 1), b5 = p & 31;
    unsigned r8 = (r5 << 3) | (r5 >> 2);
    unsigned g8 = greenBits == 6 ? (g << 2) | (g >> 4) : (g << 3) | (g >> 2);
    unsigned b8 = (b5 << 3) | (b5 >> 2);
    return (Uint32(r8) << format->Rshift) | (Uint32(g8) << format->Gshift) |
           (Uint32(b8) << format->Bshift) | format->Amask;
  }

  const SDL_PixelFormat* format = nullptr;
  Uint32 formatCode = 0;
  int bits = 0;
  bool fast = false;
  Uint32 low[256] = {};
  Uint32 high[256] = {};
};

CRowConverter converter;

}  // namespace

SdlDisplay::~SdlDisplay() { Close(); }

bool SdlDisplay::Open(int width, int height, std::string& why) {
  if (window != nullptr && width == pictureWidth && height == pictureHeight) return true;
  Close();
  path = ResolveVideoPath(wanted);
  // The surface path draws into the window system's own image; SDL would
  // otherwise back the window surface with a renderer's texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
  if (path == VIDEO_PATH_TEXTURE && !OpenTexturePath(why)) {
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
  return true;
}

bool SdlDisplay::OpenTexturePath(std::string& why) {
  // Paced by the machine's retrace, so no waiting for vertical sync here.
  renderer = SDL_CreateRenderer(window, -1, 0);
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
}

void SdlDisplay::Show(const DisplayFrame& frame, const std::vector<DisplayRect>& changes) {
  if (window == nullptr || frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) {
    return;
  }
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
    if (have == format && w == frame.width && h == frame.height) return true;
    SDL_DestroyTexture(texture);
  }
  texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, frame.width,
                              frame.height);
  if (texture == nullptr) return false;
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
      const uint8_t* at = frame.pixels + size_t(c.y) * size_t(frame.pitch) + size_t(c.x) * bytes;
      SDL_UpdateTexture(texture, &r, at, frame.pitch);
    }
  }
  ++uploads;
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
  converter.Prepare(surface->format, frame.bitsPerPixel);
  std::vector<DisplayRect> whole;
  const std::vector<DisplayRect>* areas = &changes;
  if (repaint) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    whole.push_back({0, 0, frame.width, frame.height});
    areas = &whole;
  }
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  windowRects.clear();
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  int bytes = surface->format->BytesPerPixel;
  for (const DisplayRect& c : *areas) {
    int x0 = std::clamp(c.x, 0, frame.width), x1 = std::clamp(c.x + c.width, 0, frame.width);
    int y0 = std::clamp(c.y, 0, frame.height), y1 = std::clamp(c.y + c.height, 0, frame.height);
    if (x0 >= x1 || y0 >= y1) continue;
    // The window pixels whose nearest picture pixel lies in the area: window
    // column d shows picture column (d - left) * width / its width there.
    auto first = [](int p, int shown, int size) { return int((int64_t(p) * shown + size - 1) / size); };
    int dx0 = f.left + first(x0, f.width, frame.width), dx1 = f.left + first(x1, f.width, frame.width);
    int dy0 = f.top + first(y0, f.height, frame.height), dy1 = f.top + first(y1, f.height, frame.height);
    dx0 = std::max(dx0, 0), dy0 = std::max(dy0, 0);
    dx1 = std::min(dx1, surface->w), dy1 = std::min(dy1, surface->h);
    if (dx0 >= dx1 || dy0 >= dy1) continue;
    columns.resize(size_t(dx1 - dx0));
    for (int d = dx0; d < dx1; ++d) {
      columns[size_t(d - dx0)] = int(int64_t(d - f.left) * frame.width / f.width);
    }
    bool oneForOne = f.width == frame.width;
    int lastSource = -1;
    uint8_t* lastRow = nullptr;
    size_t rowBytes = size_t(dx1 - dx0) * size_t(bytes);
    for (int d = dy0; d < dy1; ++d) {
      int sy = int(int64_t(d - f.top) * frame.height / f.height);
      uint8_t* to = pixels + size_t(d) * size_t(surface->pitch) + size_t(dx0) * size_t(bytes);
      if (sy == lastSource) {
        std::memcpy(to, lastRow, rowBytes);  // a row repeated by the scale
        continue;
      }
      converter.Convert(frame.pixels + size_t(sy) * size_t(frame.pitch), to,
                        oneForOne ? nullptr : columns.data(), columns.empty() ? 0 : columns[0],
                        dx1 - dx0);
      lastSource = sy;
      lastRow = to;
    }
    windowRects.push_back({dx0, dy0, dx1 - dx0, dy1 - dy0});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (repaint) {
    SDL_UpdateWindowSurface(window);
  } else if (!windowRects.empty()) {
    SDL_UpdateWindowSurfaceRects(window, windowRects.data(), int(windowRects.size()));
  }
  ++uploads;
}
