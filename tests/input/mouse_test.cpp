// CMouse over the machine's mouse driver: the driver calls, the click table,
// the ranges and the start position, and clicks that fall between two polls.
#include <gtest/gtest.h>

#include <vector>

#include "input/mouse.h"
#include "support/headless.h"

namespace {

// Button numbers as HeadlessHost takes them. They are also the indices into Polled's arrays.
constexpr int LEFT = 0;
constexpr int RIGHT = 1;

// The four flags as one poll leaves them, with the left button at index 0 and the right at index
// 1.
struct Polled {
  int click[2];
  int held[2];
};

Polled Poll(CMouse& m) {
  MousePoll(m);
  return {{m.leftClick, m.rightClick}, {m.leftHeld, m.rightHeld}};
}

// Every interrupt 0x33 call is recorded with the registers as the call passed them. Function 0 is
// answered with AX 0xFFFF, which the mouse driver convention uses for "driver present", so
// MouseInit succeeds.
TEST(Mouse, InitAndResetMakeTheDriverCallsWithOnlyTheNamedRegisters) {
  HeadlessMachine hm;
  std::vector<CpuRegs> calls;
  hm->Bus().SetInterrupt(0x33, [&](CpuRegs& r) {
    calls.push_back(r);
    if (r.ax() == 0) r.SetAx(0xFFFF);
  });
  CMouse m;
  m.leftHeld = 1;
  m.rightHeld = 1;
  m.leftClick = 1;
  ASSERT_EQ(MouseInit(m), 1);
  // Init leaves 150 in the fields, although the driver is placed at 250, 250 (function 4 below).
  // The first poll then reads 250.
  EXPECT_EQ(m.x, 150);
  EXPECT_EQ(m.y, 150);
  // Init clears all four flags, whatever they held before.
  EXPECT_EQ(m.leftHeld + m.rightHeld + m.leftClick + m.rightClick, 0);
  m.leftHeld = 1;
  m.leftClick = 1;
  MouseReset(m);
  EXPECT_EQ(m.leftHeld, 1);  // held flags survive a reset, clicks do not
  EXPECT_EQ(m.leftClick, 0);
  MouseClose(m);

  struct Expected {
    uint16_t ax, cx, dx;
  };
  // The five calls made by both init and reset: function 0 resets, 4 places the pointer at 250,
  // 250, 7 and 8 set the x range 0..618 and the y range 0..463, and 15 sets the mickey ratio to 8,
  // 8.
  const Expected set[] = {{0, 0, 0}, {4, 250, 250}, {7, 0, 618}, {8, 0, 463}, {15, 8, 8}};
  std::vector<Expected> want(std::begin(set), std::end(set));
  // Init and reset each make the five calls, and close adds one more function 0, for 11 calls in
  // all.
  want.insert(want.end(), std::begin(set), std::end(set));
  want.push_back({0, 0, 0});
  ASSERT_EQ(calls.size(), want.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    CpuRegs& r = calls[i];
    // The block arrives as the call left it: zero but AX, CX and DX.
    EXPECT_EQ(r.eax, want[i].ax);
    EXPECT_EQ(r.ecx, want[i].cx);
    EXPECT_EQ(r.edx, want[i].dx);
    EXPECT_EQ(r.ebx | r.esi | r.edi | r.ebp, 0u);
    EXPECT_EQ(r.flags | r.es | r.ds | r.fs | r.gs | r.ip | r.cs | r.sp | r.ss, 0);
  }
}

// Without a pointing device, init returns 0 and prints its message before it touches any field.
TEST(Mouse, WithoutAPointingDeviceInitFailsWithItsMessage) {
  HeadlessMachine hm;
  hm.host->hasPointer = false;
  CMouse m;
  m.x = 7;
  EXPECT_EQ(MouseInit(m), 0);
  EXPECT_EQ(hm.host->out, " * Mouse not found... fatal error!\n");
  EXPECT_EQ(m.x, 7);  // untouched
}

// A click is 1 only on the poll where a button is first seen down, and held follows the button's
// state. A tap between polls still shows as down for one poll. A release followed by a press
// between polls shows as up on one poll and as a new click on the next.
TEST(Mouse, ClickTable) {
  // Each step: what the host does before the poll, then the poll's result.
  enum Act { NONE, PRESS_L, RELEASE_L, PRESS_R, RELEASE_R, PRESS_BOTH, TAP_L, RELEASE_PRESS_L };
  struct Step {
    Act act;
    Polled want;
  };
  struct Case {
    const char* name;
    bool leftDownAtInit;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"held gives one click",
       false,
       {{PRESS_L, {{1, 0}, {1, 0}}}, {NONE, {{0, 0}, {1, 0}}}, {NONE, {{0, 0}, {1, 0}}}}},
      {"release then press again",
       false,
       {{PRESS_L, {{1, 0}, {1, 0}}},
        {RELEASE_L, {{0, 0}, {0, 0}}},
        {NONE, {{0, 0}, {0, 0}}},
        {PRESS_L, {{1, 0}, {1, 0}}}}},
      {"both buttons in one frame",
       false,
       {{PRESS_BOTH, {{1, 1}, {1, 1}}}, {RELEASE_R, {{0, 0}, {1, 0}}}, {PRESS_R, {{0, 1}, {1, 1}}}}},
      {"button already down at init", true, {{NONE, {{1, 0}, {1, 0}}}, {NONE, {{0, 0}, {1, 0}}}}},
      {"tap between two polls is down once, then up",
       false,
       {{TAP_L, {{1, 0}, {1, 0}}}, {NONE, {{0, 0}, {0, 0}}}, {TAP_L, {{1, 0}, {1, 0}}}}},
      {"release and press again between two polls",
       false,
       {{PRESS_L, {{1, 0}, {1, 0}}},
        {RELEASE_PRESS_L, {{0, 0}, {0, 0}}},
        {NONE, {{1, 0}, {1, 0}}},
        {NONE, {{0, 0}, {1, 0}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessMachine hm;
    HeadlessHost& h = *hm.host;
    // Pressing before init makes the first poll count the button as a fresh click.
    if (c.leftDownAtInit) h.Press(LEFT);
    CMouse m;
    ASSERT_EQ(MouseInit(m), 1);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      switch (c.steps[i].act) {
        case NONE: break;
        case PRESS_L: h.Press(LEFT); break;
        case RELEASE_L: h.Release(LEFT); break;
        case PRESS_R: h.Press(RIGHT); break;
        case RELEASE_R: h.Release(RIGHT); break;
        case PRESS_BOTH: h.Press(LEFT); h.Press(RIGHT); break;
        case TAP_L: h.Tap(LEFT); break;
        case RELEASE_PRESS_L: h.Release(LEFT); h.Press(LEFT); break;
      }
      Polled got = Poll(m);
      EXPECT_EQ(got.click[0], c.steps[i].want.click[0]);
      EXPECT_EQ(got.click[1], c.steps[i].want.click[1]);
      EXPECT_EQ(got.held[0], c.steps[i].want.held[0]);
      EXPECT_EQ(got.held[1], c.steps[i].want.held[1]);
    }
  }
}

// The host pointer at 600, 20 before init is ignored, and the first poll reads 250, 250. Later
// moves are clamped to the ranges set at init: 639, 479 becomes 618, 463, and -40, 700 becomes 0,
// 463.
TEST(Mouse, StartsAt250AndStaysInsideItsRanges) {
  HeadlessMachine hm;
  HeadlessHost& h = *hm.host;
  h.MoveTo(600, 20);
  CMouse m;
  ASSERT_EQ(MouseInit(m), 1);
  MousePoll(m);
  EXPECT_EQ(m.x, 250);
  EXPECT_EQ(m.y, 250);
  struct Move {
    int x, y, wantX, wantY;
  };
  const Move moves[] = {{0, 0, 0, 0}, {639, 479, 618, 463}, {-40, 700, 0, 463}, {618, 463, 618, 463},
                        {317, 12, 317, 12}};
  for (const Move& mv : moves) {
    h.MoveTo(mv.x, mv.y);
    MousePoll(m);
    EXPECT_EQ(m.x, mv.wantX);
    EXPECT_EQ(m.y, mv.wantY);
  }
  // After the mode change the pointer is put back at 250, 250.
  MouseReset(m);
  MousePoll(m);
  EXPECT_EQ(m.x, 250);
  EXPECT_EQ(m.y, 250);
  // Reset sends the mickey ratio again, and the machine's mouse holds 8, as function 15 set it.
  EXPECT_EQ(hm->Mouse().MickeysX(), 8);
}

// AtRetrace(2, ...) runs its action at the second retrace. Across five frames the tap gives
// exactly one click, and the move is seen by the polls after it.
TEST(Mouse, PollsFollowAScriptedWorld) {
  HeadlessMachine hm;
  HeadlessHost& h = *hm.host;
  CMouse m;
  ASSERT_EQ(MouseInit(m), 1);
  h.AtRetrace(2, [](Machine&, HeadlessHost& host) {
    host.MoveTo(100, 80);
    host.Tap(0);
  });
  int clicks = 0;
  for (int frame = 0; frame < 5; ++frame) {
    h.Retrace();
    MousePoll(m);
    clicks += m.leftClick;
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(m.x, 100);
  EXPECT_EQ(m.y, 80);
}

}  // namespace
