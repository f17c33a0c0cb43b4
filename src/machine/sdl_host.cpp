/*
 * Runs the machine against the real clock, the terminal and an SDL window. Time counts from
 * construction; SleepUntil waits in short steps and pumps between them, and Pump turns a caught
 * SIGINT or SIGTERM, or a window close, into a request that the machine leave, and hands each
 * window event to the input mapper.
 */
#include "machine/sdl_host.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "machine/machine.h"
#include "machine/text_screen.h"

namespace {

volatile std::sig_atomic_t signalled = 0;

// The handler only sets the flag; Pump acts on it in the machine's own thread.
void OnSignal(int) { signalled = 1; }

uint64_t SteadyMicros() {
  using namespace std::chrono;
  return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

SdlHost::SdlHost() : start(SteadyMicros()) {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

SdlHost::~SdlHost() {
  CloseDisplay();
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

uint64_t SdlHost::Microseconds() { return SteadyMicros() - start; }

void SdlHost::SleepUntil(uint64_t us) {
  for (;;) {
    uint64_t now = Microseconds();
    if (now >= us) break;
    // Steps of at most 4 ms keep input and quit requests answered during a long wait.
    uint64_t step = std::min<uint64_t>(us - now, 4000);
    std::this_thread::sleep_for(std::chrono::microseconds(step));
    Pump();
  }
}

void SdlHost::Pump() {
  if (signalled && machine != nullptr) machine->RequestLeave();
  if (window == nullptr) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT && machine != nullptr) machine->RequestLeave();
    if (machine != nullptr) input.Handle(e, *machine);
  }
}

bool SdlHost::OpenDisplay(int width, int height, std::string& why) {
  // An open window is kept as it is, whatever size is asked for.
  if (window != nullptr) return true;
  if (!videoStarted) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why = SDL_GetError();
      return false;
    }
    videoStarted = true;
  }
  window = SDL_CreateWindow("Vetra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                            SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    why = SDL_GetError();
    return false;
  }
  return true;
}

void SdlHost::CloseDisplay() {
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
}

void SdlHost::WriteStdout(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  // Flushed at once so each piece of output appears before the machine runs on.
  std::fflush(stdout);
}

void SdlHost::WriteStderr(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

void SdlHost::ShowTextScreen(const uint8_t* cells) {
  WriteStdout(RenderTextScreen(cells, isatty(STDOUT_FILENO) != 0));
}
