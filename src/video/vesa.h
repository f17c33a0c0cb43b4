// The VESA layer: finds the VBE BIOS, sets a graphics mode, copies finished
// screen images to the frame buffer and puts the start-up mode back. One
// adapter per program, so its state is the layer's own. It reaches the BIOS
// only through real-mode INT 10h calls of the DPMI host.
#pragma once

#include <cstdint>

#include "video/rect.h"

// The mode in force, as VesaSetMode reports it.
struct ModeInfo {
  int32_t mode = 0;           // VESA mode number
  int32_t width = 0;          // pixels
  int32_t height = 0;         // lines
  int32_t bitsPerPixel = 0;
  int32_t pixelsPerLine = 0;  // (bytes per scan line / bits per pixel) x 8
  int32_t screenSize = 0;     // bytes per scan line x height
};

// 1 when a VBE BIOS of version 1.2 or later is there and the layer is ready;
// 0 after a failure, whose message is already printed.
int VesaInit();
// Fetches `mode`'s information block; 1 when the mode is usable: supported,
// with optional information, graphics, of a packed-pixel or direct-colour
// memory model.
int VesaCheckMode(int mode);
// Sets `mode`, clearing display memory when `clear` is non-zero, and fills
// `out`; 1 on success.
int VesaSetMode(int mode, int clear, ModeInfo& out);
// Copies the whole screen image (laid out as the frame buffer: bytes per
// scan line x height) to the frame buffer of the mode in force.
void VesaPresent(const void* buffer);
// Copies the areas `rects[0..count)` of the screen image, row by row, to the
// same areas of the frame buffer; rows the frame buffer already holds cost
// no more than a comparison.
void VesaPresentRects(const void* buffer, const Rect* rects, int count);
// Undoes VesaInit and VesaSetMode: the start-up mode returns.
void VesaClose();
