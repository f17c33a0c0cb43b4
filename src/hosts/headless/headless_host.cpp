/*
 * Drives the test host's virtual clock and script. Sleeps move `now` forward, while retraces count
 * and capture frames. After each sleep or retrace, RunDue runs every scripted action now due.
 * Pointer calls from the test update `pointer` and queue button changes, which TakeButtonChanges
 * hands over once.
 */
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "machine/vbe_bios.h"

// The changed areas' room is taken once, so that a frame allocates nothing.
HeadlessHost::HeadlessHost() { changes.reserve(VbeBios::MAX_CHANGES); }

// The clock never moves back. A sleep to a past or present time counts no wake but still runs due
// actions.
void HeadlessHost::SleepUntil(uint64_t us) {
  if (us > now) {
    now = us;
    ++wakes;
  }
  RunDue();
}

void HeadlessHost::SleepUntilInput(uint64_t us) {
  // Only clock actions shorten the sleep. With an action at 5000 and us 9000, the clock stops at
  // 5000 and that action runs; retrace actions wait for Retrace.
  for (const Timed& t : script) {
    if (!t.byRetrace && t.when > now) us = std::min(us, t.when);
  }
  SleepUntil(us);
}

void HeadlessHost::Pump() { RunDue(); }

void HeadlessHost::Retrace() {
  ++retraces;
  changes.clear();
  if (machine != nullptr && machine->Vbe().GraphicsMode()) {
    ++framesShown;
    machine->Vbe().TakeChanges(changes);
    // Each area is widened to 64 bits before multiplying, so its product is exact.
    for (const DisplayRect& r : changes) changedPixels += uint64_t(r.width) * uint64_t(r.height);
    if (keepFrames > 0) {
      // Reuse the oldest picture's storage once the window is full.
      Frame frame;
      // With keepFrames 4 and four frames kept, the oldest is popped and its byte vector is reused
      // by Capture's resize. The while loop trims further if keepFrames was lowered since.
      if (frames.size() >= keepFrames) {
        frame = std::move(frames.front());
        frames.pop_front();
      }
      while (frames.size() >= keepFrames) frames.pop_front();
      Capture(frame);
      frame.retrace = retraces;
      frames.push_back(std::move(frame));
    }
  }
  RunDue();
}

HeadlessHost::Frame HeadlessHost::CurrentFrame() {
  Frame frame;
  Capture(frame);
  return frame;
}

void HeadlessHost::Capture(Frame& into) {
  DisplayFrame f = machine != nullptr ? machine->Vbe().Frame() : DisplayFrame{};
  into.retrace = 0;
  // Without pixels every size is zero, so `row` is 0, `bytes` empties and the loop never reads
  // f.pixels.
  into.width = f.pixels != nullptr ? f.width : 0;
  into.height = f.pixels != nullptr ? f.height : 0;
  into.bitsPerPixel = f.pixels != nullptr ? f.bitsPerPixel : 0;
  size_t row = size_t(into.width) * into.BytesPerPixel();
  into.bytes.resize(row * into.height);
  for (int y = 0; y < into.height; ++y) {
    // Copies only width times bytes per pixel from each source row, dropping the pitch's padding.
    // For example, 640 pixels at 16 bits packs 1280 bytes a row.
    std::memcpy(into.bytes.data() + row * y, f.pixels + size_t(f.pitch) * y, row);
  }
}

void HeadlessHost::At(uint64_t us, Action action) {
  script.push_back({us, false, std::move(action)});
}

void HeadlessHost::AtRetrace(uint64_t retrace, Action action) {
  script.push_back({retrace, true, std::move(action)});
}

void HeadlessHost::RunDue() {
  // Actions may add further actions; take due ones out before running them.
  for (;;) {
    // Retrace actions compare with the retrace count, the others with the clock. Each pass
    // searches from the start again, since erasing and running an action change `script`.
    auto it = std::find_if(script.begin(), script.end(), [this](const Timed& t) {
      return t.byRetrace ? retraces >= t.when : now >= t.when;
    });
    if (it == script.end()) return;
    Action action = std::move(it->action);
    script.erase(it);
    // Without a machine, a due action is still removed, just not run.
    if (machine != nullptr && action) action(*machine, *this);
  }
}

bool HeadlessHost::OpenDisplay(int width, int height, std::string& why) {
  if (displayFails) {
    why = displayFailure;
    return false;
  }
  displayOpen = true;
  displayWidth = width;
  displayHeight = height;
  return true;
}

void HeadlessHost::CloseDisplay() { displayOpen = false; }

void HeadlessHost::WarpPointer(int x, int y) {
  pointer.x = x;
  pointer.y = y;
}

void HeadlessHost::TakeButtonChanges(std::vector<ButtonChange>& out) {
  out.insert(out.end(), buttonChanges.begin(), buttonChanges.end());
  buttonChanges.clear();
}

void HeadlessHost::MoveTo(int x, int y) {
  ++inputs;
  pointer.x = x;
  pointer.y = y;
}

void HeadlessHost::Press(int button) {
  ++inputs;
  // Buttons are bits, so pressing twice sets the bit once but records two changes.
  pointer.buttons |= 1 << button;
  buttonChanges.push_back({uint8_t(button), true});
}

void HeadlessHost::Release(int button) {
  ++inputs;
  pointer.buttons &= ~(1 << button);
  buttonChanges.push_back({uint8_t(button), false});
}

void HeadlessHost::Wheel(int notches) {
  ++inputs;
  if (machine != nullptr) machine->TurnWheel(notches);
}

void HeadlessHost::Tap(int button) {
  Press(button);
  Release(button);
}
