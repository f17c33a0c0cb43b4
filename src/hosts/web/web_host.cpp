#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "machine/machine.h"
#include "machine/vbe_bios.h"

namespace {

// The canvas the reader draws on, as the page names it.
constexpr const char* CANVAS = "#screen";

// The screen position under a position in the page's viewport: the canvas's
// place and CSS size divide it, and a position off the canvas maps to the
// nearest edge.
EM_JS(void, vetra_to_screen, (int clientX, int clientY, int* out), {
  var c = document.getElementById('screen');
  var r = c.getBoundingClientRect();
  var x = r.width > 0 ? Math.floor((clientX - r.left) * c.width / r.width) : 0;
  var y = r.height > 0 ? Math.floor((clientY - r.top) * c.height / r.height) : 0;
  HEAP32[out >> 2] = Math.max(0, Math.min(c.width - 1, x));
  HEAP32[(out >> 2) + 1] = Math.max(0, Math.min(c.height - 1, y));
});

// Browsers start audio only in answer to the user: each click and key resumes
// it, unless the sound kit has nothing to play.
EM_JS(void, vetra_resume_audio, (), {
  Module.vetraAudioAllowed = true;
  if (Module.vetraAudio && Module.vetraAudio.state !== 'running' && !Module.vetraAudioIdle) {
    Module.vetraAudio.resume();
  }
});

EM_JS(void, vetra_write, (const char* text, int error), {
  var line = UTF8ToString(text);
  if (error) {
    console.error(line);
    var m = document.getElementById('messages');
    if (m) m.textContent += line;
  } else {
    console.log(line);
  }
});

// A wait that the page's next input event ends early, else its timer.
EM_ASYNC_JS(void, vetra_wait_for_input, (double ms), {
  await new Promise(function(resolve) {
    var timer = setTimeout(function() {
      Module.vetraWake = null;
      resolve();
    }, ms);
    Module.vetraWake = function() {
      clearTimeout(timer);
      Module.vetraWake = null;
      resolve();
    };
  });
});

// Ends a wait of vetra_wait_for_input, if one is on.
EM_JS(void, vetra_wake, (), {
  if (Module.vetraWake) Module.vetraWake();
});

// The program's title on the page's tab.
EM_JS(void, vetra_set_title, (const char* text), { document.title = UTF8ToString(text); });

WebHost* Of(void* user) { return static_cast<WebHost*>(user); }

int ButtonBit(unsigned short domButton) {
  switch (domButton) {
    case 0:
      return 0;  // left
    case 2:
      return 1;  // right
    case 1:
      return 2;  // middle
    default:
      return -1;
  }
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* user) {
  vetra_resume_audio();
  ConsoleKey key;
  if (!DomKeyToConsole(e->key, e->ctrlKey, e->altKey, e->metaKey, key)) return EM_FALSE;
  Of(user)->KeyDown(key);
  return EM_TRUE;  // the page does not scroll, nor the browser open its help
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void* user) {
  int at[2];
  vetra_to_screen(int(e->clientX), int(e->clientY), at);
  Of(user)->PointerMoved(at[0], at[1]);
  return EM_FALSE;
}

EM_BOOL OnMouseButton(int type, const EmscriptenMouseEvent* e, void* user) {
  vetra_resume_audio();
  int bit = ButtonBit(e->button);
  if (bit < 0) return EM_FALSE;
  int at[2];
  vetra_to_screen(int(e->clientX), int(e->clientY), at);
  Of(user)->PointerMoved(at[0], at[1]);
  Of(user)->ButtonChanged(bit, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* user) {
  Of(user)->Wheel(e->deltaY, int(e->deltaMode));
  return EM_TRUE;  // the page does not scroll under the reader
}

}  // namespace

WebHost::WebHost() : start(emscripten_get_now()) {
  areas.reserve(VbeBios::MAX_CHANGES);
  // Keys wherever the focus is in the page; presses on the canvas only, their
  // releases and moves anywhere, so that a drag off the canvas still ends.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKeyDown);
  emscripten_set_mousedown_callback(CANVAS, this, EM_TRUE, OnMouseButton);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouseButton);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouseMove);
  emscripten_set_wheel_callback(CANVAS, this, EM_TRUE, OnWheel);
}

WebHost::~WebHost() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback(CANVAS, nullptr, EM_TRUE, nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_wheel_callback(CANVAS, nullptr, EM_TRUE, nullptr);
  audio.Close();
}

uint64_t WebHost::Microseconds() {
  double ms = emscripten_get_now() - start;
  return ms > 0 ? uint64_t(ms * 1000.0) : 0;
}

void WebHost::SleepUntil(uint64_t us) {
  // One yield to the page for the whole wait: the browser draws, plays and
  // delivers events meanwhile; its timers may wake early, so the wait repeats.
  for (;;) {
    uint64_t now = Microseconds();
    if (now >= us) break;
    emscripten_sleep(unsigned((us - now + 999) / 1000));
  }
}

bool WebHost::WakesOnInput() { return display.IsOpen(); }

void WebHost::SleepUntilInput(uint64_t us) {
  const uint64_t now = Microseconds();
  if (now < us) vetra_wait_for_input(double(us - now) / 1000.0);
}

void WebHost::Pump() {
  if (machine == nullptr) return;
  for (ConsoleKey k : keys) machine->PushKey(k.ascii, k.scan);
  keys.clear();
  if (wheelNotches != 0) machine->TurnWheel(wheelNotches);
  wheelNotches = 0;
  ShowFrame(false);
}

void WebHost::Retrace() { ShowFrame(true); }

void WebHost::ShowFrame(bool retrace) {
  if (!display.IsOpen() || machine == nullptr) return;
  if (!pace.Due(retrace, Microseconds(), RefreshPeriodUs())) return;
  // Only the areas the machine reports changed travel to the canvas.
  areas.clear();
  machine->Vbe().TakeChanges(areas);
  if (!areas.empty()) display.Present(machine->Vbe().Frame(), areas);
}

bool WebHost::OpenDisplay(int width, int height, std::string& why) {
  if (!display.Open(width, height)) {
    why = "the page has no canvas to draw on";
    return false;
  }
  return true;
}

void WebHost::CloseDisplay() { display.Close(); }

PointerState WebHost::Pointer() { return {pointerX, pointerY, buttons}; }

void WebHost::WarpPointer(int x, int y) {
  // A page cannot move the user's pointer: the program's position stands
  // until the pointer is next seen moving.
  pointerX = x;
  pointerY = y;
  parked = true;
}

void WebHost::TakeButtonChanges(std::vector<ButtonChange>& out) {
  out.insert(out.end(), changes.begin(), changes.end());
  changes.clear();
}

void WebHost::SetTitle(std::string_view utf8) { vetra_set_title(std::string(utf8).c_str()); }

void WebHost::WriteStdout(std::string_view utf8) { vetra_write(std::string(utf8).c_str(), 0); }

void WebHost::WriteStderr(std::string_view utf8) { vetra_write(std::string(utf8).c_str(), 1); }

void WebHost::InputCame() {
  ++inputs;
  vetra_wake();
}

void WebHost::KeyDown(ConsoleKey key) {
  InputCame();
  // A page nobody reads from still keeps a bounded list.
  if (keys.size() < Machine::KEY_QUEUE_SIZE) keys.push_back(key);
}

void WebHost::PointerMoved(int x, int y) {
  if (parked && x == pointerX && y == pointerY) return;
  if (x != pointerX || y != pointerY) InputCame();
  parked = false;
  pointerX = x;
  pointerY = y;
}

void WebHost::ButtonChanged(int bit, bool down) {
  InputCame();
  if (down) {
    buttons |= 1 << bit;
  } else {
    if ((buttons & (1 << bit)) == 0) return;  // pressed elsewhere in the page
    buttons &= ~(1 << bit);
  }
  if (changes.size() < 64) changes.push_back({uint8_t(bit), down});
}

void WebHost::Wheel(double delta, int mode) {
  InputCame();
  // Steps down are negative notches to the machine: it turns a page a notch.
  wheelNotches -= WheelSteps(wheelPending, delta, mode);
}
