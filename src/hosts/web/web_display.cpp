#include "hosts/web/web_display.h"

#include <emscripten.h>

#include <algorithm>

namespace {

// Sizes the canvas, shows it in place of the text screen and scales it by CSS
// in whole steps to the largest that fits the window, pixels kept square.
EM_JS(int, vetra_canvas_open, (int width, int height), {
  var c = document.getElementById('screen');
  if (!c) return 0;
  c.width = width;
  c.height = height;
  c.style.imageRendering = 'pixelated';
  c.style.display = 'block';
  var t = document.getElementById('textscreen');
  if (t) t.style.display = 'none';
  var fit = function() {
    var k = Math.max(1, Math.floor(Math.min(window.innerWidth / width, window.innerHeight / height)));
    c.style.width = (width * k) + 'px';
    c.style.height = (height * k) + 'px';
  };
  fit();
  if (!Module.vetraFit) {
    Module.vetraFit = fit;
    window.addEventListener('resize', function() { Module.vetraFit(); });
  }
  Module.vetraFit = fit;
  Module.vetraContext = c.getContext('2d', {alpha: false});
  return Module.vetraContext ? 1 : 0;
});

EM_JS(void, vetra_canvas_close, (), {
  var c = document.getElementById('screen');
  if (c) c.style.display = 'none';
});

// Puts rectangles [x, y, w, h] of the `width` x `height` RGBA pixels at
// `pixels` on the canvas.
EM_JS(void, vetra_canvas_put, (const uint8_t* pixels, int width, int height, const int* rects, int count), {
  var ctx = Module.vetraContext;
  if (!ctx) return;
  if (!Module.vetraFirstFrameMs) Module.vetraFirstFrameMs = performance.now();  // for the benchmark
  var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
  for (var i = 0; i < count; i++) {
    var r = (rects >> 2) + i * 4;
    ctx.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
  }
});

// The canvas's pixels: bytes red, green, blue and an opaque alpha.
uint32_t CanvasPixel(const void*, uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xFF000000u;
}

}  // namespace

bool CWebDisplay::Open(int w, int h) {
  if (w <= 0 || h <= 0 || vetra_canvas_open(w, h) == 0) return false;
  width = w;
  height = h;
  rgba.assign(size_t(w) * h * 4, 0);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  open = true;
  return true;
}

void CWebDisplay::Close() {
  if (!open) return;
  vetra_canvas_close();
  open = false;
}

void CWebDisplay::Present(const DisplayFrame& frame, std::span<const DisplayRect> changed) {
  if (!open || frame.pixels == nullptr) return;
  const int bits = frame.bitsPerPixel;
  const int bytes = (bits + 7) / 8;
  if (bytes < 2 || bytes > 4) return;
  WindowPixelFormat canvas;
  canvas.redShift = 0;
  canvas.greenShift = 8;
  canvas.blueShift = 16;
  canvas.alwaysSet = 0xFF000000u;
  canvas.map = CanvasPixel;
  rows.Prepare(canvas, bits);
  std::vector<int> rects;
  for (DisplayRect r : changed) {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min({r.x + r.width, width, frame.width});
    const int y1 = std::min({r.y + r.height, height, frame.height});
    if (x0 >= x1 || y0 >= y1) continue;
    for (int y = y0; y < y1; ++y) {
      uint8_t* to = rgba.data() + (size_t(y) * width + x0) * 4;
      rows.Convert(frame.pixels + size_t(y) * frame.pitch, x0, x1 - x0, to);
    }
    rects.insert(rects.end(), {x0, y0, x1 - x0, y1 - y0});
  }
  if (!rects.empty()) vetra_canvas_put(rgba.data(), width, height, rects.data(), int(rects.size() / 4));
}
