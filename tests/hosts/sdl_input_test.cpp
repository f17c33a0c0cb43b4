// The window's keys, text and pointer as the machine receives them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hosts/desktop/sdl_input.h"
#include "platform/dos.h"
#include "support/headless.h"

namespace {

SDL_Event KeyDown(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

SDL_Event Wheel(int y, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

std::vector<int> Drain() {
  std::vector<int> out;
  while (KeyWaiting()) out.push_back(ReadKey());
  return out;
}

TEST(SdlKeys, KeysAndTextBecomeConsoleCodes) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"esc, backspace, return", {KeyDown(SDLK_ESCAPE), KeyDown(SDLK_BACKSPACE), KeyDown(SDLK_RETURN)},
       {27, 8, 13}},
      {"function keys", {KeyDown(SDLK_F1), KeyDown(SDLK_F5), KeyDown(SDLK_F10)}, {0, 59, 0, 63, 0, 68}},
      {"arrows", {KeyDown(SDLK_UP), KeyDown(SDLK_LEFT), KeyDown(SDLK_RIGHT), KeyDown(SDLK_DOWN)},
       {0, 72, 0, 75, 0, 77, 0, 80}},
      {"navigation",
       {KeyDown(SDLK_HOME), KeyDown(SDLK_END), KeyDown(SDLK_PAGEUP), KeyDown(SDLK_PAGEDOWN),
        KeyDown(SDLK_INSERT), KeyDown(SDLK_DELETE)},
       {0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83}},
      // A printable key comes as a key press and as text: counted once.
      {"printable once", {KeyDown(SDLK_a), Text("a"), KeyDown(SDLK_SPACE), Text(" ")}, {'a', ' '}},
      {"text in code page 437", {Text("é"), Text("ß£"), Text("α")}, {0x82, 0xE1, 0x9C, 0xE0}},
      {"characters the code page lacks are dropped", {Text("€x")}, {'x'}},
      {"keys the window keeps",
       {KeyDown(SDLK_F11), KeyDown(SDLK_F12), KeyDown(SDLK_RETURN, KMOD_LALT)}, {}},
      // The wheel pages: up as Page Up, down as Page Down, a flipped wheel
      // as the user turned it, a flick of many notches as a few pages.
      {"the wheel", {Wheel(1), Wheel(-1), Wheel(1, true), Wheel(0)}, {0, 73, 0, 81, 0, 81}},
      {"a flick of the wheel", {Wheel(-40)}, {0, 81, 0, 81, 0, 81, 0, 81}},
      {"modifiers alone", {KeyDown(SDLK_LSHIFT), KeyDown(SDLK_RCTRL)}, {}},
      {"keypad without num lock", {KeyDown(SDLK_KP_8), KeyDown(SDLK_KP_8, KMOD_NUM), Text("8")},
       {0, 72, '8'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessMachine hm;
    SdlInput input;
    for (const SDL_Event& e : c.events) input.Handle(e, *hm);
    EXPECT_EQ(Drain(), c.keys);
  }
}

TEST(SdlKeys, TheQueueHoldsFifteenKeys) {
  HeadlessMachine hm;
  SdlInput input;
  for (int i = 0; i < 20; ++i) input.Handle(KeyDown(SDLK_F1), *hm);
  EXPECT_EQ(Drain().size(), 30u);  // 15 keys of two bytes each
}

TEST(SdlPointer, ButtonsArriveAsPressesAndReleases) {
  HeadlessMachine hm;
  SdlInput input;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  input.Handle(e, *hm);
  e.type = SDL_MOUSEBUTTONUP;
  input.Handle(e, *hm);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  input.Handle(e, *hm);
  EXPECT_EQ(input.Buttons(), 1);
  std::vector<ButtonChange> changes;
  input.TakeButtonChanges(changes);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].button, 1);
  EXPECT_TRUE(changes[0].down);
  EXPECT_FALSE(changes[1].down);
  EXPECT_EQ(changes[2].button, 0);
  changes.clear();
  input.TakeButtonChanges(changes);
  EXPECT_TRUE(changes.empty());
}

TEST(SdlPointer, WindowPositionsMapOntoTheScreen) {
  struct Case {
    int wx, wy, ww, wh, x, y;
  };
  const Case cases[] = {
      {0, 0, 640, 480, 0, 0},          {639, 479, 640, 480, 639, 479},
      {640, 480, 1280, 960, 320, 240},  // twice the size
      {160, 0, 1280, 480, 0, 0},        // bars left and right: 320 px each
      {100, 200, 1280, 480, 0, 200},    // on the bar
      {1279, 479, 1280, 480, 639, 479},
      {190, 65, 1000, 600, 10, 5},  // whole multiples only: shown at 1x from (180, 60)
  };
  for (const Case& c : cases) {
    int x = -1, y = -1;
    WindowToScreen(c.wx, c.wy, c.ww, c.wh, 640, 480, x, y);
    EXPECT_EQ(x, c.x) << c.wx << "," << c.wy << " in " << c.ww << "x" << c.wh;
    EXPECT_EQ(y, c.y);
    int wx = 0, wy = 0;
    ScreenToWindow(x, y, c.ww, c.wh, 640, 480, wx, wy);
    int bx = -1, by = -1;
    WindowToScreen(wx, wy, c.ww, c.wh, 640, 480, bx, by);
    EXPECT_EQ(bx, x);  // a warp lands on the pixel asked for
    EXPECT_EQ(by, y);
  }
}

}  // namespace
