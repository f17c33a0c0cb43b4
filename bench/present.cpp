// Presenting a changed frame: everything the project does from the composed
// screen image to the window, set against a memcpy of the changed bytes.
//
// Ours: the dirty areas copied row by row into the machine's frame buffer
// (each row compared first, as the machine does), the changed areas taken
// from the graphics adapter, and the window host's surface path converting
// and handing them to the window (SDL's offscreen video driver stands in for
// the window system, whose own work is measured by bench/rest.sh). The
// anchor copies the same changed bytes once with memcpy. Two frames take
// turns, so that every presented byte differs from the one shown.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/headless_host.h"
#include "machine/machine.h"
#include "machine/sdl_display.h"
#include "machine/vbe_bios.h"
#include "video/video.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

struct Presenter {
  Machine machine{std::make_unique<HeadlessHost>()};
  CVideo video;
  SdlDisplay display;
  std::vector<uint16_t> frames[2];
  std::vector<DisplayRect> changes;
  bool ready = false;

  Presenter() {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !video.Init()) return;
    display.SetPath(VIDEO_PATH_SURFACE);
    std::string why;
    if (!display.Open(WIDTH, HEIGHT, why)) return;
    for (int k = 0; k < 2; ++k) {
      frames[k].resize(size_t(WIDTH) * HEIGHT);
      for (size_t i = 0; i < frames[k].size(); ++i) {
        frames[k][i] = uint16_t(((i * 2654435761u) >> 13) + 0x1111u * uint32_t(k + 1));
      }
    }
    Show(0, {0, 0, WIDTH - 1, HEIGHT - 1});  // the window's first full paint
    ready = true;
  }
  ~Presenter() {
    display.Close();
    video.Close();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The first frame, all of it shown.
  void Show(int k, const Rect& r) {
    VesaPresentRects(frames[k].data(), &r, 1);
    changes.clear();
    machine.Vbe().TakeChanges(changes);
    display.Show(machine.Vbe().Frame(), changes);
  }
};

void Present(benchmark::State& state, Rect area) {
  Presenter p;
  if (!p.ready) {
    state.SkipWithError("no offscreen window");
    return;
  }
  int k = 0;
  for (auto _ : state) {
    k ^= 1;
    VesaPresentRects(p.frames[k].data(), &area, 1);  // composed screen images, taking turns
    p.changes.clear();
    p.machine.Vbe().TakeChanges(p.changes);
    p.display.Show(p.machine.Vbe().Frame(), p.changes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * RectArea(area) * 2);
}

void Memcpy(benchmark::State& state, Rect area) {
  std::vector<uint16_t> from[2] = {std::vector<uint16_t>(size_t(WIDTH) * HEIGHT, 1),
                                   std::vector<uint16_t>(size_t(WIDTH) * HEIGHT, 2)};
  std::vector<uint16_t> to(size_t(WIDTH) * HEIGHT);
  int k = 0;
  for (auto _ : state) {
    k ^= 1;
    for (int y = area.top; y <= area.bottom; ++y) {
      std::memcpy(to.data() + size_t(y) * WIDTH + area.left,
                  from[k].data() + size_t(y) * WIDTH + area.left, size_t(area.right - area.left + 1) * 2);
    }
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * RectArea(area) * 2);
}

constexpr Rect FULL{0, 0, WIDTH - 1, HEIGHT - 1};
constexpr Rect POINTER{300, 200, 347, 247};  // 48 x 48

BENCHMARK_CAPTURE(Present, full_frame, FULL);
BENCHMARK_CAPTURE(Memcpy, full_frame, FULL);
BENCHMARK_CAPTURE(Present, pointer_48x48, POINTER);
BENCHMARK_CAPTURE(Memcpy, pointer_48x48, POINTER);

}  // namespace

BENCHMARK_MAIN();
