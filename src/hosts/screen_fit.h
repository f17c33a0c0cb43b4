// Where a window shows the screen: at whole multiples of its size when at
// least one whole copy fits, else at the largest size of the same shape;
// centred, with bars on two sides. The window draws it so and the pointer is
// mapped back through it, so both agree to the pixel.
#pragma once

#include <algorithm>
#include <cmath>

struct ScreenFit {
  double scale = 1;  // window pixels per screen pixel
  int left = 0;      // the picture's top-left corner in the window
  int top = 0;
  int width = 0;     // its size in the window
  int height = 0;
};

inline ScreenFit FitScreenInWindow(int ww, int wh, int sw, int sh) {
  ScreenFit f;
  if (sw <= 0 || sh <= 0) return f;
  double scale = std::min(double(ww) / sw, double(wh) / sh);
  if (scale >= 1) scale = std::floor(scale);
  if (scale <= 0) scale = 1;
  f.scale = scale;
  f.width = std::max(1, int(sw * scale));
  f.height = std::max(1, int(sh * scale));
  f.left = (ww - f.width) / 2;
  f.top = (wh - f.height) / 2;
  return f;
}
