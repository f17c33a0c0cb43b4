#include "hosts/desktop/sdl_host.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "files/shown.h"
#include "machine/machine.h"
#include "hosts/desktop/quiet_libraries.h"
#include "hosts/desktop/screenshot.h"
#include "hosts/desktop/sdl_display.h"
#include "hosts/desktop/session_bus.h"
#include "hosts/desktop/settings_files.h"
#include "machine/vbe_bios.h"

namespace {

// The longest sleep between two readings of the window system's queue.
constexpr uint64_t MAX_SLEEP_US = 20000;
// The shortest time between two readings of it: a third of a frame, so that
// a frame at rest reads it once, after its retrace wait.
constexpr uint64_t PUMP_INTERVAL_US = 5000;
// The longest time without a full pump of SDL's events, whatever the window
// system's connection says: SDL's own upkeep (the screen saver kept off,
// events of its threads) happens there.
constexpr uint64_t FULL_PUMP_INTERVAL_US = 100000;

volatile std::sig_atomic_t signalled = 0;

void OnSignal(int) { signalled = 1; }

uint64_t SteadyMicros() {
  using namespace std::chrono;
  return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

SdlHost::SdlHost(VideoPath path) : start(SteadyMicros()), display(std::make_unique<SdlDisplay>()) {
  QuietLibraryMessages();
  SkipSessionBusAutolaunch();
  display->SetPath(path);
  changes.reserve(VbeBios::MAX_CHANGES);
  // Ctrl+C, a termination request and the terminal closing (hang-up) all
  // ask the program to leave in order, as closing the window does.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

SdlHost::~SdlHost() {
  audio.Close();
  terminal.Close();
  display.reset();
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

uint64_t SdlHost::Microseconds() { return SteadyMicros() - start; }

void SdlHost::SleepUntil(uint64_t us) {
  // A wait for the next retrace is one sleep: what happens meanwhile waits in
  // the window system's queue until the caller pumps. Longer waits take in
  // events between sleeps of at most MAX_SLEEP_US.
  for (;;) {
    uint64_t now = Microseconds();
    if (now >= us) break;
    if (now - lastPumpUs >= MAX_SLEEP_US) Pump();
    uint64_t step = std::min<uint64_t>(us - now, MAX_SLEEP_US);
    std::this_thread::sleep_for(std::chrono::microseconds(step));
  }
}

bool SdlHost::WakesOnInput() { return display->IsOpen() && queue.CanWait(); }

void SdlHost::SleepUntilInput(uint64_t us) {
  // One sleep for the whole wait, ended early by the window system's
  // connection becoming readable (input, or anything else for the window)
  // or by a signal; the caller pumps after it.
  for (;;) {
    if (signalled || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    const uint64_t now = Microseconds();
    if (now >= us) return;
    if (queue.WaitForEvents(us - now)) return;
  }
}

void SdlHost::Pump() {
  if (signalled && machine != nullptr) machine->RequestLeave();
  if (!display->IsOpen()) return;
  // The program asks several times a frame (mouse, keys, clock, retrace);
  // the window system's queue is read at most once a PUMP_INTERVAL_US, as
  // each reading costs system calls.
  uint64_t now = Microseconds();
  if (lastPumpUs != 0 && now - lastPumpUs < PUMP_INTERVAL_US) return;
  lastPumpUs = now;
  // At rest the window system has nothing to say most frames: one look at
  // its connection instead of SDL's full pump.
  if (!calledWindowSystem && now - lastFullPumpUs < FULL_PUMP_INTERVAL_US && !queue.MayHaveEvents() &&
      !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    ShowFrame(false);
    return;
  }
  lastFullPumpUs = now;
  calledWindowSystem = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ++inputs;
    if (display->HandleEvent(e)) continue;
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12) {
      if (e.key.repeat == 0) SaveScreen();
      continue;
    }
    if (e.type == SDL_QUIT && machine != nullptr) machine->RequestLeave();
    if (machine != nullptr) input.Handle(e, *machine);
  }
  ShowFrame(false);
}

uint64_t SdlHost::RefreshPeriodUs() {
  return display->IsOpen() ? display->RefreshPeriodUs() : Host::RefreshPeriodUs();
}

void SdlHost::Retrace() { ShowFrame(true); }

void SdlHost::ShowFrame(bool retrace) {
  if (!display->IsOpen() || machine == nullptr) return;
  // Only the areas the machine reports changed travel to the window.
  if (!pace.Due(retrace, Microseconds(), display->RefreshPeriodUs())) return;
  changes.clear();
  machine->Vbe().TakeChanges(changes);
  display->Show(machine->Vbe().Frame(), changes);
  if (!changes.empty()) calledWindowSystem = true;
  if (!firstFrameShown && !changes.empty()) {
    firstFrameShown = true;
    // For benchmarks: the moment, on the system's clock, the first picture went to the window.
    if (SDL_getenv("VETRA_REPORT_FIRST_FRAME") != nullptr) {
      using namespace std::chrono;
      auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
      WriteStderr("vetra: first frame shown at " + std::to_string(us) + "\n");
    }
  }
}

void SdlHost::SaveScreen() {
  if (machine == nullptr) return;
  std::string name;
  std::string why;
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) here = ".";
  // A reader started from the menu runs in the installed magazine's folder,
  // which the user may not write to: the home folder takes the picture then.
  bool saved = SaveScreenshot(machine->Vbe().Frame(), here, name, why);
  const char* home = std::getenv("HOME");
  if (!saved && home != nullptr && home[0] == '/' && std::filesystem::path(home) != here) {
    std::string elsewhere;
    here = home;
    saved = SaveScreenshot(machine->Vbe().Frame(), here, name, elsewhere);
  }
  if (saved) {
    const std::string where = Shown(here / name);
    notice = "screen saved as " + where;
    WriteStderr("vetra: screen saved as " + where + "\n");
  } else {
    notice = "screen not saved: " + why;
    WriteStderr("vetra: the screen could not be saved: " + why + "\n");
  }
  ShowTitle();
}

void SdlHost::SetTitle(std::string_view utf8) {
  if (utf8 == title) return;
  title = utf8;
  notice.clear();
  ShowTitle();
}

void SdlHost::ShowTitle() {
  if (!display->IsOpen()) return;
  const std::string shown = notice.empty() ? title : title + " - " + notice;
  SDL_SetWindowTitle(display->Window(), shown.c_str());
  calledWindowSystem = true;
}

bool SdlHost::OpenDisplay(int width, int height, std::string& why) {
  if (!videoStarted) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why = SDL_GetError();
      return false;
    }
    // With no window system SDL falls back to drivers that show nothing;
    // those serve only when asked for by name.
    std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      why = "no window system to show a window on (is DISPLAY or WAYLAND_DISPLAY set?)";
      return false;
    }
    videoStarted = true;
  }
  if (!display->Open(width, height, why)) return false;
  queue.Attach(display->Window());
  calledWindowSystem = true;
  ShowTitle();
  return true;
}

void SdlHost::CloseDisplay() {
  queue.Detach();
  display->Close();
}

void SdlHost::WriteStdout(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

void SdlHost::WriteStderr(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

bool SdlHost::ReadSetting(std::string_view name, std::string& text) {
  return ReadSettingsFile(SettingsFile(name), text);
}

std::string SdlHost::WriteSetting(std::string_view name, std::string_view text) {
  return WriteSettingsFile(SettingsFile(name), text);
}

std::string SdlHost::SettingPlace(std::string_view name) {
  const std::filesystem::path file = SettingsFile(name);
  return file.empty() ? Shown(name) : Shown(file);
}
