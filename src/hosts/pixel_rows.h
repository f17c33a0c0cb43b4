// Picture rows into window pixels: a row of the frame buffer (15- or 16-bit
// hi-colour, 24- or 32-bit true colour) written in a window's pixel layout,
// one for one, at a whole scale, or through a map of the picture column each
// window pixel shows. A 5- or 6-bit channel widens to 8 bits by copying its
// top bits down, so full intensity stays full and zero stays zero.
//
// Hi-colour pictures on a window of 8-bit channels in 32-bit pixels (nearly
// every desktop) take a straight path: each channel widened by arithmetic,
// eight pixels at a time with SSE2 where the machine has it. Every other
// pairing goes pixel by pixel through the window's own colour mapping.
#pragma once

#include <cstdint>
#include <vector>

// The window's pixel for 8-bit red, green and blue (SDL_MapRGB on a desktop).
using WindowColourMap = uint32_t (*)(const void* context, uint8_t r, uint8_t g, uint8_t b);

// What the conversion needs to know of the window's pixels.
struct WindowPixelFormat {
  int bytesPerPixel = 4;
  // Red, green and blue each 8 bits wide at their shifts (the straight path
  // needs this and 4 bytes a pixel).
  bool eightBitChannels = true;
  int redShift = 16;
  int greenShift = 8;
  int blueShift = 0;
  uint32_t alwaysSet = 0;  // bits set in every pixel (an alpha channel's mask)
  WindowColourMap map = nullptr;
  const void* mapContext = nullptr;
};

class CPixelRows {
 public:
  // The window's pixels and the picture's bits per pixel (15, 16, 24 or 32).
  void Prepare(const WindowPixelFormat& to, int bitsPerPixel);
  // True when rows take the straight path.
  bool Straight() const { return straight; }

  // Window pixels 0 .. n-1 at `to` show picture columns first .. first+n-1
  // of the picture row at `from`.
  void Convert(const uint8_t* from, int first, int n, uint8_t* to);
  // The picture enlarged `scale` times: window pixel i shows picture column
  // (start + i) / scale.
  void ConvertScaled(const uint8_t* from, int start, int scale, int n, uint8_t* to);
  // Window pixel i shows picture column columns[i] (any scale, a window
  // smaller than the picture included).
  void ConvertMapped(const uint8_t* from, const int* columns, int n, uint8_t* to);

  // Pixel by pixel through the window's colour mapping, for the pairings the
  // straight path does not take; `columns` null: first .. first+n-1. Every
  // path above gives exactly what this gives.
  void ConvertGeneral(const uint8_t* from, const int* columns, int first, int n, uint8_t* to) const;

  // The straight path's row (Straight() true): n picture pixels from `from`
  // into `to`.
  void ConvertStraight(const uint8_t* from, int n, uint32_t* to) const;

 private:
  using VectorRow = void (*)(const uint8_t* from, int n, bool sixteen, uint32_t alwaysSet, uint32_t* to);

  WindowPixelFormat format;
  int bits = 0;
  bool straight = false;
  VectorRow vectorRow = nullptr;  // eight pixels at a time, for the usual layouts
  // A picture row's span converted once, then spread over the window row.
  std::vector<uint32_t> span;
  std::vector<int> scaledColumns;  // the general path's columns at a whole scale
};

// The straight path one pixel at a time, on every machine: n hi-colour
// pixels (`bitsPerPixel` 15 or 16) into 32-bit pixels with 8-bit channels at
// the given shifts, `alwaysSet` ORed in. CPixelRows::ConvertStraight takes it for what
// its vector path leaves.
void WidenHiColourRow(const uint8_t* from, int n, int bitsPerPixel, int redShift, int greenShift,
                      int blueShift, uint32_t alwaysSet, uint32_t* to);
