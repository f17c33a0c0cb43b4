// A host for tests: a virtual clock that moves only when the program sleeps
// or waits, scripted keys, pointer and requests to leave, everything the
// program shows kept for inspection, a terminal with scripted keys (not
// interactive unless told) and an audio output that the test pulls from.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hosts/headless/captured_audio.h"
#include "format/byte_reader.h"
#include "machine/host.h"
#include "hosts/headless/scripted_terminal.h"

class HeadlessHost : public Host {
 public:
  using Action = std::function<void(Machine&, HeadlessHost&)>;

  HeadlessHost();

  // A picture of the frame buffer: rows packed, width x bytes per pixel each.
  struct Frame {
    uint64_t retrace = 0;  // the retrace it was shown at (0: read directly)
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<uint8_t> bytes;

    int BytesPerPixel() const { return (bitsPerPixel + 7) / 8; }
    // The 16-bit pixel at (x, y) of a 15- or 16-bit frame.
    uint16_t Pixel16(int x, int y) const {
      return CByteReader(bytes).U16((int64_t(y) * width + x) * 2);
    }
  };

  uint64_t Microseconds() override { return now; }
  void SleepUntil(uint64_t us) override;
  bool WakesOnInput() override { return wakesOnInput; }
  // Scripted input (an action given to At) ends the sleep at its time.
  void SleepUntilInput(uint64_t us) override;
  uint64_t InputCount() override { return inputs; }
  void Pump() override;
  uint64_t RefreshPeriodUs() override { return refreshPeriodUs; }
  void Retrace() override;

  bool OpenDisplay(int width, int height, std::string& why) override;
  void CloseDisplay() override;

  bool HasPointer() override { return hasPointer; }
  PointerState Pointer() override { return pointer; }
  void WarpPointer(int x, int y) override;
  void TakeButtonChanges(std::vector<ButtonChange>& out) override;

  // Scripted pointer: buttons by bit number (0 left, 1 right, 2 middle).
  // Press and Release change `pointer.buttons` and record the change; Tap is
  // a press and its release before the program next looks.
  void MoveTo(int x, int y);
  void Press(int button);
  void Release(int button);
  void Tap(int button);
  // Turns the wheel: positive notches away from the user, negative towards.
  void Wheel(int notches);

  void SetTitle(std::string_view utf8) override { title = utf8; }
  void WriteStdout(std::string_view utf8) override { out += utf8; }
  void WriteStderr(std::string_view utf8) override { err += utf8; }
  CTerminal& Terminal() override { return terminal; }
  CAudioOutput& Audio() override { return audio; }
  bool ReadSetting(std::string_view name, std::string& text) override {
    auto found = settings.find(std::string(name));
    if (found == settings.end()) return false;
    text = found->second;
    return true;
  }
  std::string WriteSetting(std::string_view name, std::string_view text) override {
    if (!settingsRefusal.empty()) return settingsRefusal;
    settings[std::string(name)] = text;
    return {};
  }

  // Script: run `action` once the virtual clock reaches `us`, or once the
  // program has waited for `retrace` retraces (counting from 1).
  void At(uint64_t us, Action action);
  void AtRetrace(uint64_t retrace, Action action);

  // The frame buffer as it is now; an empty frame in text mode.
  Frame CurrentFrame();

  // The terminal and the audio output, with their own settings and records.
  CScriptedTerminal terminal;
  CCapturedAudio audio;

  // Settings of the scripted world.
  uint64_t refreshPeriodUs = 16667;
  bool wakesOnInput = false;  // what WakesOnInput answers
  bool hasPointer = true;
  bool displayFails = false;
  std::string displayFailure = "no display";
  PointerState pointer;
  std::vector<ButtonChange> buttonChanges;  // not yet taken by the machine
  // How many of the latest frames shown at retraces are kept (0: none).
  size_t keepFrames = 4;

  // What the program did.
  uint64_t now = 0;
  uint64_t retraces = 0;
  uint64_t wakes = 0;   // sleeps that moved the clock
  uint64_t inputs = 0;  // pointer moves, button changes and wheel turns scripted
  bool displayOpen = false;
  int displayWidth = 0;
  int displayHeight = 0;
  std::string title;
  std::map<std::string, std::string> settings;  // what ReadSetting and WriteSetting use
  std::string settingsRefusal;  // not empty: WriteSetting keeps nothing and answers it
  std::string out;
  std::string err;
  uint64_t framesShown = 0;        // retraces that found a graphics mode
  // The areas the machine reported changed at the latest retrace, and the
  // pixels of all areas reported since power on.
  std::vector<DisplayRect> changes;
  uint64_t changedPixels = 0;
  std::deque<Frame> frames;        // the latest keepFrames of them, oldest first

 private:
  struct Timed {
    uint64_t when;
    bool byRetrace;
    Action action;
  };
  void RunDue();
  void Capture(Frame& into);
  std::vector<Timed> script;
};
