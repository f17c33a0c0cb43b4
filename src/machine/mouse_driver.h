// The mouse driver behind INT 33h: the host's pointer mapped onto the
// 640 x 480 screen and held inside the driver's ranges, its buttons reported
// so that no click between two reads is lost.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/cpu_regs.h"
#include "machine/host.h"

class MouseDriver {
 public:
  static constexpr int SCREEN_WIDTH = 640;
  static constexpr int SCREEN_HEIGHT = 480;
  static constexpr int BUTTONS = 3;

  explicit MouseDriver(Host& host) : host(host) {}

  // INT 33h: functions 0000h (reset and status), 0003h (position and
  // buttons), 0004h (set position), 0007h and 0008h (ranges), 000Fh (mickey
  // ratio). Other functions leave the registers as they are.
  void Interrupt(CpuRegs& regs);

  // What the driver holds, for tests.
  int MinX() const { return minX; }
  int MaxX() const { return maxX; }
  int MinY() const { return minY; }
  int MaxY() const { return maxY; }
  int MickeysX() const { return mickeysX; }
  int MickeysY() const { return mickeysY; }
  int ResetCount() const { return resets; }

 private:
  // Per button: the state the last 0003h reported and the states still to
  // report, oldest first (at most a press and a release).
  struct Button {
    bool reported = false;
    int queued = 0;
    std::array<bool, 2> next{};
  };

  void Reset(CpuRegs& regs);
  void Read(CpuRegs& regs);
  void SetPosition(int x, int y);
  void TakeChanges();
  void Queue(Button& b, bool down);
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

  Host& host;
  int minX = 0;
  int maxX = SCREEN_WIDTH - 1;
  int minY = 0;
  int maxY = SCREEN_HEIGHT - 1;
  int mickeysX = 8;
  int mickeysY = 16;
  int resets = 0;
  std::array<Button, BUTTONS> buttons{};
  std::vector<ButtonChange> changes;  // reused between reads
};
