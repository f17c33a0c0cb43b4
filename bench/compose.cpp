// Frame composition and presentation against SDL's blitter and a plain copy.
//
// The scene is the viewer's: a full-screen opaque panel, a colour-keyed
// 640 x 320 page in the reading area and a colour-keyed pointer. A pointer
// move redraws the pointer's old and new rectangles; a full frame redraws
// everything. The same scene is composed with SDL_BlitSurface on colour-keyed
// SDL surfaces over the same pixels, and presenting is set against a memcpy
// of the 614,400-byte screen.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "machine/headless_host.h"
#include "machine/machine.h"
#include "video/video.h"

namespace {

constexpr int POINTER_SIZE = 20;
constexpr Point POINTER_A{100, 120};
constexpr Point POINTER_B{400, 300};

void Pattern(COwnedImage& img, int seed, bool holes) {
  const Image16* i = img.Get();
  for (int y = 0; y < i->height; ++y) {
    for (int x = 0; x < i->width; ++x) {
      uint16_t v = uint16_t(((x * 37 + y * 101 + seed * 7919) * 2654435761u) >> 16) | 1;
      if (holes && (x / 3 + y / 2 + seed) % 3 == 0) v = 0;
      img.At(x, y) = v;
    }
  }
}

struct Scene {
  COwnedImage panel{640, 480};
  COwnedImage page{640, 320};
  COwnedImage pointer{POINTER_SIZE, POINTER_SIZE};
  Scene() {
    Pattern(panel, 1, false);
    Pattern(page, 2, true);
    Pattern(pointer, 3, true);
  }
};

// A powered-on machine with the display in mode 0x111 and the scene listed.
struct Display {
  Machine machine{std::make_unique<HeadlessHost>()};
  CVideo video;
  Scene scene;
  int pointer = 0;
  Display() {
    if (!video.Init()) return;
    video.AddSprite(scene.panel.Get(), {0, 0}, 0, SPRITE_VISIBLE);
    video.AddSprite(scene.page.Get(), {0, 75}, 5, SPRITE_VISIBLE | SPRITE_TRANSPARENT);
    pointer = video.AddSprite(scene.pointer.Get(), POINTER_A, 10, SPRITE_VISIBLE | SPRITE_TRANSPARENT);
    video.Update();
  }
};

void ComposePointerMove(benchmark::State& state) {
  Display d;
  if (!d.video.initialised) return state.SkipWithError("no display");
  bool atA = true;
  for (auto _ : state) {
    atA = !atA;
    d.video.MoveSprite(d.pointer, atA ? POINTER_A : POINTER_B);  // two rectangles
    d.video.Compose();
    d.video.dirty.count = 0;
    d.video.dirty.area = 0;
    benchmark::DoNotOptimize(d.video.GetScreen());
  }
}
BENCHMARK(ComposePointerMove);

void ComposeFullScreen(benchmark::State& state) {
  Display d;
  if (!d.video.initialised) return state.SkipWithError("no display");
  for (auto _ : state) {
    d.video.dirty.count = -1;
    d.video.Compose();
    benchmark::DoNotOptimize(d.video.GetScreen());
  }
}
BENCHMARK(ComposeFullScreen);

// The same pixels as colour-keyed SDL surfaces.
struct SdlScene {
  Scene scene;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* panel = Wrap(scene.panel, false);
  SDL_Surface* page = Wrap(scene.page, true);
  SDL_Surface* pointer = Wrap(scene.pointer, true);
  ~SdlScene() {
    for (SDL_Surface* s : {target, panel, page, pointer}) SDL_FreeSurface(s);
  }
  static SDL_Surface* Wrap(COwnedImage& img, bool keyed) {
    Image16* i = img.Get();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(i->pixels, i->width, i->height, 16,
                                                        i->width * 2, SDL_PIXELFORMAT_RGB565);
    if (keyed) SDL_SetColorKey(s, SDL_TRUE, 0);
    return s;
  }
  void Blit(SDL_Surface* s, int x, int y) {
    SDL_Rect at{x, y, 0, 0};
    SDL_BlitSurface(s, nullptr, target, &at);
  }
  // Everything inside the clip rectangle (the whole target when null).
  void Draw(const SDL_Rect* clip, Point pointerAt) {
    SDL_SetClipRect(target, clip);
    Blit(panel, 0, 0);
    Blit(page, 0, 75);
    Blit(pointer, pointerAt.x, pointerAt.y);
  }
};

void SdlPointerMove(benchmark::State& state) {
  SdlScene s;
  bool atA = true;
  for (auto _ : state) {
    Point from = atA ? POINTER_A : POINTER_B;
    atA = !atA;
    Point to = atA ? POINTER_A : POINTER_B;
    SDL_Rect oldArea{from.x, from.y, POINTER_SIZE, POINTER_SIZE};
    SDL_Rect newArea{to.x, to.y, POINTER_SIZE, POINTER_SIZE};
    s.Draw(&oldArea, to);
    s.Draw(&newArea, to);
    benchmark::DoNotOptimize(s.target->pixels);
  }
}
BENCHMARK(SdlPointerMove);

void SdlFullScreen(benchmark::State& state) {
  SdlScene s;
  for (auto _ : state) {
    s.Draw(nullptr, POINTER_A);
    benchmark::DoNotOptimize(s.target->pixels);
  }
}
BENCHMARK(SdlFullScreen);

void Present(benchmark::State& state) {
  Display d;
  if (!d.video.initialised) return state.SkipWithError("no display");
  for (auto _ : state) {
    VesaPresent(d.video.GetScreen());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * d.video.modeInfo.screenSize);
}
BENCHMARK(Present);

void MemcpyScreen(benchmark::State& state) {
  std::vector<uint8_t> from(614400, 1), to(614400);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 614400);
}
BENCHMARK(MemcpyScreen);

}  // namespace

BENCHMARK_MAIN();
