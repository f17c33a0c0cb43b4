// When a window host shows what changed in the frame buffer: a program that
// waits for the retrace has it shown at each retrace; one that waits for none
// (a cover between its frames) still has it shown, once a refresh.
#pragma once

#include <cstdint>

class CShowPace {
 public:
  // Whether to show now; `now` and the refresh `period` in microseconds.
  bool Due(bool retrace, uint64_t now, uint64_t period) {
    if (retrace) {
      lastRetraceUs = now;
    } else if (now - lastShownUs < period || (lastRetraceUs != 0 && now - lastRetraceUs < 2 * period)) {
      return false;
    }
    lastShownUs = now;
    return true;
  }

 private:
  uint64_t lastShownUs = 0;
  uint64_t lastRetraceUs = 0;
};
