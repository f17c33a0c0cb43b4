// The window's surface path on SDL's offscreen driver: every window pixel
// shows the picture pixel the fit puts there (or the black of the bars), at
// 1x, enlarged in whole steps, and shrunk, after a full paint and after only
// a changed area travelled.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hosts/screen_fit.h"
#include "hosts/desktop/sdl_display.h"

namespace {

// Larger than the window's smallest size, so that the window can shrink it.
constexpr int WIDTH = 400;
constexpr int HEIGHT = 300;

// A 5:6:5 pixel as 8-bit red, green and blue, each field's top bits copied
// into the bits below it.
uint32_t Rgb(uint16_t p) {
  unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Where they differ, the first window pixel and the count, else empty.
std::string Mismatch(SDL_Window* window, const std::vector<uint16_t>& picture) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (s == nullptr) return "no surface";
  ScreenFit f = FitScreenInWindow(s->w, s->h, WIDTH, HEIGHT);
  std::string first;
  int count = 0;
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      uint32_t want = 0;
      if (x >= f.left && x < f.left + f.width && y >= f.top && y < f.top + f.height) {
        int px = int(int64_t(x - f.left) * WIDTH / f.width), py = int(int64_t(y - f.top) * HEIGHT / f.height);
        want = Rgb(picture[size_t(py) * WIDTH + px]);
      }
      uint32_t pixel = 0;
      std::memcpy(&pixel, static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch + size_t(x) * 4, 4);
      uint8_t r, g, b;
      SDL_GetRGB(pixel, s->format, &r, &g, &b);
      uint32_t got = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
      if (got != want && count++ == 0) first = "at " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ, first " + first;
}

class SurfacePath : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_P(SurfacePath, EveryWindowPixelShowsItsPicturePixel) {
  auto [windowWidth, windowHeight] = GetParam();
  SdlDisplay display;
  display.SetPath(VIDEO_PATH_SURFACE);
  std::string why;
  ASSERT_TRUE(display.Open(WIDTH, HEIGHT, why)) << why;
  SDL_SetWindowSize(display.Window(), windowWidth, windowHeight);
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  display.HandleEvent(resized);
  SDL_Surface* s = SDL_GetWindowSurface(display.Window());
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->w, windowWidth);
  if (s->format->BytesPerPixel != 4) GTEST_SKIP() << "the offscreen window is not 32-bit here";

  std::vector<uint16_t> picture(size_t(WIDTH) * HEIGHT);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint16_t(i * 2654435761u >> 11);
  DisplayFrame frame{WIDTH, HEIGHT, 16, WIDTH * 2, reinterpret_cast<const uint8_t*>(picture.data())};
  display.Show(frame, {});  // the first paint: all of it
  EXPECT_EQ(Mismatch(display.Window(), picture), "");

  // An area at odd places changes; only it travels.
  for (int y = 7; y < 12; ++y) {
    for (int x = 5; x < 14; ++x) picture[size_t(y) * WIDTH + x] ^= 0xA5A5;
  }
  display.Show(frame, {DisplayRect{5, 7, 9, 5}});
  EXPECT_EQ(Mismatch(display.Window(), picture), "");
  display.Close();
}

// 1x, 1x with bars, 2x, 3x with bars, shrunk, shrunk with bars.
INSTANTIATE_TEST_SUITE_P(Sizes, SurfacePath,
                         ::testing::Values(std::pair{400, 300}, std::pair{500, 300}, std::pair{800, 600},
                                           std::pair{1250, 950}, std::pair{360, 270}, std::pair{330, 290}));

}  // namespace
