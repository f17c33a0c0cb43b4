// Frame composition of the sample magazine's real scene against SDL's best
// software blitter for it.
//
// Ours: the reader's display list over the sample (bench/sample_magazine.h):
// the opaque full-screen panel, the colour-keyed page, title and number
// strips, the colour-keyed pointer and the hidden highlights, composed by
// CVideo::Compose. The peer: SDL_BlitSurface of the same pixels, the keyed
// surfaces run-length encoded (SDL_SetColorKey with SDL_RLEACCEL, encoded
// once before timing as SDL does at the first blit) or not, whichever is
// faster for the frame (a clipped RLE blit walks the runs above the clip),
// the opaque panel a plain copy. A full frame redraws the whole screen; a pointer frame moves the
// pointer between two places over the page's text and redraws what the
// display list marks for it, which SDL gets as the same clip rectangles.
// Before timing, both are checked to give the same pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ratio.h"
#include "sample_magazine.h"

namespace {

constexpr Point POINTER_A{180, 170};
constexpr Point POINTER_B{430, 300};

// The visible entries of the display list as SDL surfaces over the same
// pixels, in drawing order.
struct SdlScreen {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 16, SDL_PIXELFORMAT_RGB565);
  struct Layer {
    SDL_Surface* surface;
    bool pointer;
  };
  std::vector<Layer> layers;

  SdlScreen(SampleScreen& s, bool rle) {
    int pointerSprite = s.panel->pointerSprite;
    for (int i = 0; i < s.video.spriteCount; ++i) {
      const Sprite& e = s.video.sprites[i];
      if (!(e.flags & SPRITE_VISIBLE) || e.image == nullptr || e.image->pixels == nullptr) continue;
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
          e.image->pixels, e.image->width, e.image->height, 16, e.image->width * 2, SDL_PIXELFORMAT_RGB565);
      if (e.flags & SPRITE_TRANSPARENT) SDL_SetColorKey(surface, rle ? SDL_TRUE | SDL_RLEACCEL : SDL_TRUE, 0);
      layers.push_back({surface, e.handle == pointerSprite});
    }
  }
  ~SdlScreen() {
    for (const Layer& l : layers) SDL_FreeSurface(l.surface);
    SDL_FreeSurface(target);
  }
  // Everything inside `clip` (the whole target when null), the pointer at `pointer`.
  void Draw(const SDL_Rect* clip, Point pointer, SampleScreen& s) {
    SDL_SetClipRect(target, clip);
    int i = 0;
    for (const Layer& l : layers) {
      while (!(s.video.sprites[i].flags & SPRITE_VISIBLE) || s.video.sprites[i].image == nullptr) ++i;
      const Sprite& e = s.video.sprites[i++];
      SDL_Rect at = l.pointer ? SDL_Rect{pointer.x, pointer.y, 0, 0} : SDL_Rect{e.x, e.y, 0, 0};
      SDL_BlitSurface(l.surface, nullptr, target, &at);
    }
  }
  bool Same(const uint16_t* screen) const {
    for (int y = 0; y < 480; ++y) {
      if (std::memcmp(static_cast<const uint8_t*>(target->pixels) + size_t(y) * size_t(target->pitch),
                      screen + size_t(y) * 640, 1280) != 0) {
        return false;
      }
    }
    return true;
  }
};

// The rectangles the display list marks for a pointer move, as SDL clips.
std::vector<SDL_Rect> MarkedRects(const CVideo& video) {
  std::vector<SDL_Rect> out;
  for (int k = 0; k < video.dirty.count; ++k) {
    const Rect& r = video.dirty.rects[size_t(k)];
    out.push_back({r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1});
  }
  return out;
}

void MovePointer(SampleScreen& s, Point to) {
  s.video.MoveSprite(s.panel->pointerSprite, to);
}

// Ours and SDL's pixels after a full frame and after a pointer frame.
bool SamePixels() {
  SampleScreen s;
  if (!s.Ready()) return false;
  SdlScreen sdl(s, true);
  MovePointer(s, POINTER_A);
  s.video.dirty.count = -1;
  s.video.Compose();
  sdl.Draw(nullptr, POINTER_A, s);
  bool same = sdl.Same(s.video.GetScreen());
  s.video.dirty.count = 0;
  s.video.dirty.area = 0;
  MovePointer(s, POINTER_B);
  for (const SDL_Rect& r : MarkedRects(s.video)) sdl.Draw(&r, POINTER_B, s);
  s.video.Compose();
  return same && sdl.Same(s.video.GetScreen());
}

void ComposeFullFrame(benchmark::State& state) {
  SampleScreen s;
  if (!s.Ready()) return state.SkipWithError("the sample magazine did not open");
  for (auto _ : state) {
    s.video.dirty.count = -1;
    s.video.Compose();
    benchmark::DoNotOptimize(s.video.GetScreen());
    benchmark::ClobberMemory();
  }
}

void SdlFullFrame(benchmark::State& state, bool rle) {
  SampleScreen s;
  if (!s.Ready()) return state.SkipWithError("the sample magazine did not open");
  SdlScreen sdl(s, rle);
  sdl.Draw(nullptr, POINTER_A, s);  // SDL encodes the runs at the first blit
  for (auto _ : state) {
    sdl.Draw(nullptr, POINTER_A, s);
    benchmark::DoNotOptimize(sdl.target->pixels);
    benchmark::ClobberMemory();
  }
}

// Each iteration is one frame: the move marks, the composition redraws.
void ComposePointerFrame(benchmark::State& state) {
  SampleScreen s;
  if (!s.Ready()) return state.SkipWithError("the sample magazine did not open");
  bool atA = true;
  for (auto _ : state) {
    atA = !atA;
    MovePointer(s, atA ? POINTER_A : POINTER_B);
    s.video.Compose();
    s.video.dirty.count = 0;
    s.video.dirty.area = 0;
    benchmark::DoNotOptimize(s.video.GetScreen());
    benchmark::ClobberMemory();
  }
}

void SdlPointerFrame(benchmark::State& state, bool rle) {
  SampleScreen s;
  if (!s.Ready()) return state.SkipWithError("the sample magazine did not open");
  SdlScreen sdl(s, rle);
  sdl.Draw(nullptr, POINTER_A, s);
  // The clips of both moves, as the display list marks them.
  s.video.dirty.count = 0;
  s.video.dirty.area = 0;
  MovePointer(s, POINTER_A);
  MovePointer(s, POINTER_B);
  std::vector<SDL_Rect> toB = MarkedRects(s.video);
  s.video.dirty.count = 0;
  s.video.dirty.area = 0;
  MovePointer(s, POINTER_A);
  std::vector<SDL_Rect> toA = MarkedRects(s.video);
  bool atA = true;
  for (auto _ : state) {
    atA = !atA;
    Point to = atA ? POINTER_A : POINTER_B;
    for (const SDL_Rect& r : atA ? toA : toB) sdl.Draw(&r, to, s);
    benchmark::DoNotOptimize(sdl.target->pixels);
    benchmark::ClobberMemory();
  }
}

// Presenting the whole buffer against a memcpy of the 614,400-byte screen.
void Present(benchmark::State& state) {
  SampleScreen s;
  if (!s.Ready()) return state.SkipWithError("the sample magazine did not open");
  for (auto _ : state) {
    VesaPresent(s.video.GetScreen());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s.video.modeInfo.screenSize);
}

void MemcpyScreen(benchmark::State& state) {
  std::vector<uint8_t> from(614400, 1), to(614400);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 614400);
}

BENCHMARK(ComposeFullFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SdlFullFrame, Rle, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SdlFullFrame, Key, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(ComposePointerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SdlPointerFrame, Rle, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SdlPointerFrame, Key, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(Present)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::printf("same pixels as SDL: %s\n", SamePixels() ? "yes" : "NO");
  return RunWithRatios(argc, argv,
                       {{"ComposeFullFrame", "SdlFullFrame/Rle|SdlFullFrame/Key"},
                        {"ComposePointerFrame", "SdlPointerFrame/Rle|SdlPointerFrame/Key"},
                        {"Present", "MemcpyScreen"}});
}
