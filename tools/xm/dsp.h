// Small signal-processing pieces for the synthesiser: a repeatable noise
// source and a second-order filter section.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

// White noise in -1..1 from a 32-bit xorshift generator: the same seed
// always gives the same sound.
class CNoise {
 public:
  explicit CNoise(int seed) : state(static_cast<std::uint32_t>(seed) * 2654435761u + 0x9E3779B9u) {
    if (state == 0) state = 1;
  }
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(static_cast<double>(state) / 2147483648.0 - 1.0);
  }

 private:
  std::uint32_t state;
};

// A biquad filter section (direct form I) with the usual low-pass,
// high-pass and band-pass designs.
class CBiquad {
 public:
  static CBiquad LowPass(double corner, double q, double rate) { return Make(0, corner, q, rate); }
  static CBiquad HighPass(double corner, double q, double rate) { return Make(1, corner, q, rate); }
  static CBiquad BandPass(double corner, double q, double rate) { return Make(2, corner, q, rate); }

  double Process(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }

 private:
  static CBiquad Make(int type, double corner, double q, double rate) {
    const double f = std::clamp(corner, 10.0, rate * 0.49);
    const double w0 = 2 * std::numbers::pi * f / rate;
    const double c = std::cos(w0);
    const double alpha = std::sin(w0) / (2 * q);
    CBiquad s;
    if (type == 0) {
      s.b0 = (1 - c) / 2;
      s.b1 = 1 - c;
      s.b2 = (1 - c) / 2;
    } else if (type == 1) {
      s.b0 = (1 + c) / 2;
      s.b1 = -(1 + c);
      s.b2 = (1 + c) / 2;
    } else {
      s.b0 = alpha;
      s.b1 = 0;
      s.b2 = -alpha;
    }
    const double a0 = 1 + alpha;
    s.b0 /= a0;
    s.b1 /= a0;
    s.b2 /= a0;
    s.a1 = -2 * c / a0;
    s.a2 = (1 - alpha) / a0;
    return s;
  }

  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
