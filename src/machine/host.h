// What a machine is shown through: a window with real input and real time
// (SdlHost), or a test's scripted world (HeadlessHost). The host owns every
// device: display, input, clock, audio output and terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/audio_output.h"
#include "machine/terminal.h"

class Machine;

// What a graphics mode shows: `height` rows of `width` pixels, `pitch` bytes
// apart, `bitsPerPixel` 15 (5:5:5), 16 (5:6:5), 24 or 32 (8:8:8). Pixels is
// null while the text mode is in force.
struct DisplayFrame {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int pitch = 0;
  const uint8_t* pixels = nullptr;
};

// An area of the picture, in pixels.
struct DisplayRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct PointerState {
  int x = 0;        // position on the 640 x 480 screen
  int y = 0;
  int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

// One press or release of a pointer button, as the host saw it happen.
struct ButtonChange {
  uint8_t button = 0;  // bit number: 0 left, 1 right, 2 middle
  bool down = false;
};

class Host {
 public:
  virtual ~Host() = default;

  // Called once by the machine that this host shows.
  virtual void Attach(Machine* m) { machine = m; }

  // Time since power on, in microseconds.
  virtual uint64_t Microseconds() = 0;
  // Blocks (or, for a virtual clock, advances) until `us`; events keep coming.
  virtual void SleepUntil(uint64_t us) = 0;
  // Whether SleepUntilInput ends as soon as input arrives. Only then may a
  // program whose picture stands still sleep through several frames in one
  // wait for the retrace (Machine::REST_FRAMES).
  virtual bool WakesOnInput() { return false; }
  // Sleeps until `us`, or less when input from outside arrives first.
  virtual void SleepUntilInput(uint64_t us) { SleepUntil(us); }
  // How many events from outside (keys, pointer, buttons, wheel, window) the
  // host has taken in since power on: input that came while the program
  // drew its frame keeps the next wait from sleeping past that frame.
  virtual uint64_t InputCount() { return 0; }
  // Takes in what happened outside (keys, pointer, window) since the last call.
  virtual void Pump() {}
  // Length of one display refresh, in microseconds.
  virtual uint64_t RefreshPeriodUs() { return 16667; }
  // The start of a vertical retrace: the moment a host may show what changed
  // in the frame buffer. The machine's Vbe().Frame() is the picture and
  // Vbe().TakeChanges() the areas written since the host last asked; a host
  // hands those areas alone to its window, never comparing whole frames.
  virtual void Retrace() {}

  // Graphics mode: the display opens when a graphics mode is set and closes
  // when the text mode returns. `why` says what failed.
  virtual bool OpenDisplay(int width, int height, std::string& why) {
    (void)width; (void)height; (void)why;
    return true;
  }
  virtual void CloseDisplay() {}

  // The pointing device; false when there is none.
  virtual bool HasPointer() { return true; }
  virtual PointerState Pointer() { return {}; }
  virtual void WarpPointer(int x, int y) { (void)x; (void)y; }
  // Appends the presses and releases seen since the last call, oldest first,
  // so that a press released again before the program looks is not lost. A
  // host that appends none is read by its current buttons alone.
  virtual void TakeButtonChanges(std::vector<ButtonChange>& out) { (void)out; }

  // The title of the program's window (UTF-8); kept for a window opened later.
  virtual void SetTitle(std::string_view utf8) { (void)utf8; }

  virtual void WriteStdout(std::string_view utf8) = 0;
  virtual void WriteStderr(std::string_view utf8) = 0;
  // The terminal the program was started from: the sound kit's set-up
  // screen, and the text screen shown when the machine powers off.
  virtual CTerminal& Terminal() = 0;

  // Settings kept between runs: small texts under plain names (on a desktop,
  // files in the user's settings folder). ReadSetting is false when there is
  // none that can be read; WriteSetting answers "" when kept, else why not.
  // SettingPlace says where `name` is kept, for messages.
  virtual bool ReadSetting(std::string_view name, std::string& text) {
    (void)name; (void)text;
    return false;
  }
  virtual std::string WriteSetting(std::string_view name, std::string_view text) {
    (void)name; (void)text;
    return "settings are not kept here";
  }
  virtual std::string SettingPlace(std::string_view name) { return std::string(name); }

  // The audio output that the sound kit plays on.
  virtual CAudioOutput& Audio() = 0;

 protected:
  Machine* machine = nullptr;
};
