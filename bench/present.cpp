// Presenting a changed frame: everything the project does from the composed
// screen image to the window, set against a memcpy of the changed bytes.
//
// Ours (Present): the dirty areas copied row by row into the machine's frame
// buffer (each row compared first, as the machine does), the changed areas
// taken from the graphics adapter, and the window host's surface path
// converting them to the window's 32-bit pixels and handing them over (SDL's
// offscreen video driver stands in for the window system, whose own work is
// measured by bench/rest.sh). PresentTexture is the same with the texture
// path instead: the changed 16-bit areas handed to a streaming texture and
// the renderer drawing it, here SDL's renderer on the offscreen driver (its
// software renderer unless a GL context can be had), whose own conversion
// and scaling of the whole texture are counted too.
//
// Two anchors: Memcpy copies the changed 16-bit bytes once; MemcpyWindow
// copies the bytes the window receives, the changed area in the window's
// 32-bit pixels, as a 32-bit window cannot be filled by copying 16-bit
// bytes. Two frames take turns, so that every presented byte differs from
// the one shown.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "machine/machine.h"
#include "hosts/desktop/sdl_display.h"
#include "machine/vbe_bios.h"
#include "ratio.h"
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

  // `scale`: the window enlarged so many times, as on a desktop larger
  // than twice the picture.
  Presenter(VideoPath path, int scale) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !video.Init()) return;
    display.SetPath(path);
    std::string why;
    if (!display.Open(WIDTH, HEIGHT, why)) return;
    SDL_SetWindowSize(display.Window(), WIDTH * scale, HEIGHT * scale);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    display.HandleEvent(resized);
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

void PresentOn(benchmark::State& state, VideoPath path, Rect area, int scale = 1) {
  Presenter p(path, scale);
  if (!p.ready) {
    state.SkipWithError("no offscreen window");
    return;
  }
  SDL_RendererInfo info;
  SDL_Renderer* renderer = SDL_GetRenderer(p.display.Window());
  if (path == VIDEO_PATH_TEXTURE) {
    if (renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0) {
      state.SetLabel(std::string("renderer ") + info.name);
    }
  } else if (SDL_Surface* s = SDL_GetWindowSurface(p.display.Window())) {
    state.SetLabel(std::string("window ") + SDL_GetPixelFormatName(s->format->format) + " " +
                   std::to_string(s->w) + "x" + std::to_string(s->h));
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

void Present(benchmark::State& state, Rect area) { PresentOn(state, VIDEO_PATH_SURFACE, area); }
void PresentTexture(benchmark::State& state, Rect area) { PresentOn(state, VIDEO_PATH_TEXTURE, area); }
void Present2x(benchmark::State& state, Rect area) { PresentOn(state, VIDEO_PATH_SURFACE, area, 2); }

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

// The window's pixels are 32-bit; the window is `scale` times the picture,
// each picture pixel a square of scale x scale window pixels.
void CopyWindowArea(benchmark::State& state, Rect area, int scale) {
  const size_t pitch = size_t(WIDTH) * scale;
  std::vector<uint32_t> from[2] = {std::vector<uint32_t>(pitch * HEIGHT * scale, 1),
                                   std::vector<uint32_t>(pitch * HEIGHT * scale, 2)};
  std::vector<uint32_t> to(pitch * HEIGHT * scale);
  const size_t left = size_t(area.left) * scale, bytes = size_t(area.right - area.left + 1) * scale * 4;
  int k = 0;
  for (auto _ : state) {
    k ^= 1;
    for (int y = area.top * scale; y < (area.bottom + 1) * scale; ++y) {
      std::memcpy(to.data() + size_t(y) * pitch + left, from[k].data() + size_t(y) * pitch + left, bytes);
    }
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * RectArea(area) * 4 * scale * scale);
}

void MemcpyWindow(benchmark::State& state, Rect area) { CopyWindowArea(state, area, 1); }
void MemcpyWindow2x(benchmark::State& state, Rect area) { CopyWindowArea(state, area, 2); }

constexpr Rect FULL{0, 0, WIDTH - 1, HEIGHT - 1};
constexpr Rect POINTER{300, 200, 347, 247};  // 48 x 48

BENCHMARK_CAPTURE(Present, full_frame, FULL);
BENCHMARK_CAPTURE(PresentTexture, full_frame, FULL);
BENCHMARK_CAPTURE(Memcpy, full_frame, FULL);
BENCHMARK_CAPTURE(MemcpyWindow, full_frame, FULL);
BENCHMARK_CAPTURE(Present, pointer_48x48, POINTER);
BENCHMARK_CAPTURE(PresentTexture, pointer_48x48, POINTER);
BENCHMARK_CAPTURE(Memcpy, pointer_48x48, POINTER);
BENCHMARK_CAPTURE(MemcpyWindow, pointer_48x48, POINTER);
BENCHMARK_CAPTURE(Present2x, full_frame, FULL);
BENCHMARK_CAPTURE(MemcpyWindow2x, full_frame, FULL);
BENCHMARK_CAPTURE(Present2x, pointer_48x48, POINTER);
BENCHMARK_CAPTURE(MemcpyWindow2x, pointer_48x48, POINTER);

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const char* frame : {"full_frame", "pointer_48x48"}) {
    for (const char* ours : {"Present/", "PresentTexture/"}) {
      for (const char* anchor : {"Memcpy/", "MemcpyWindow/"}) {
        pairs.emplace_back(std::string(ours) + frame, std::string(anchor) + frame);
      }
    }
    pairs.emplace_back(std::string("Present2x/") + frame, std::string("Memcpy/") + frame);
    pairs.emplace_back(std::string("Present2x/") + frame, std::string("MemcpyWindow2x/") + frame);
  }
  return RunWithRatios(argc, argv, pairs);
}
