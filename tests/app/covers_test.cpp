// The covers under the virtual clock: how long they stay and what ends them.
#include <gtest/gtest.h>

#include "app/covers.h"
#include "platform/dos.h"
#include "reader_rig.h"

namespace {

// The host's clock counts microseconds, so kMs is one millisecond of it and 6050 * kMs is 6.05 s.
constexpr uint64_t kMs = 1000;

TEST(Covers, WithNothingPressedTheyStayTheirFullTime) {
  ReaderRig r;
  ShowIntroCover(r.resources, r.video, r.mouse);
  // 50 ms pause, then 6 s (the clock moves in 10 ms steps).
  EXPECT_GE(r.Host().now, 6050 * kMs);
  EXPECT_LT(r.Host().now, 6080 * kMs);
  // After the intro returns, its tune is still playing, its sprites are gone from the display list
  // and its picture holds no reference.
  EXPECT_STREQ(currentMusic, "music1.xm");
  EXPECT_EQ(r.video.spriteCount, 0);
  EXPECT_EQ(r.resources.RefCount("s_cover.btm"), 0);

  uint64_t start = r.Host().now;
  ShowOutroCover(r.resources, r.video, r.mouse);
  // The outro waits 8 s with no pause before it; the 30 ms upper bound allows for the 10 ms clock
  // steps.
  EXPECT_GE(r.Host().now - start, 8000 * kMs);
  EXPECT_LT(r.Host().now - start, 8030 * kMs);
}

TEST(Covers, TheCoverIsOnTheScreenWhileItWaits) {
  ReaderRig r;
  uint16_t seen = 0;
  // The action fires at 1 s, inside the intro's 6 s wait, so the sampled centre pixel is whatever
  // the wait is showing.
  r.Host().At(1000 * kMs, [&](Machine&, HeadlessHost& h) {
    seen = h.CurrentFrame().Pixel16(320, 240);
  });
  ShowIntroCover(r.resources, r.video, r.mouse);
  EXPECT_EQ(seen, FIXTURE_COVER);
}

TEST(Covers, AKeyOrALeftClickEndsThemAtTheNextPollButARightClickDoesNot) {
  struct Case {
    const char* what;
    HeadlessHost::Action action;
    bool ends;
  } cases[] = {
      {"key", [](Machine& m, HeadlessHost&) { m.PushKey('x', 0x2D); }, true},
      {"left click", [](Machine&, HeadlessHost& h) { h.Tap(0); }, true},
      {"right click", [](Machine&, HeadlessHost& h) { h.Tap(1); }, false},
      {"leave request", [](Machine& m, HeadlessHost&) { m.RequestLeave(); }, true},
  };
  for (const Case& c : cases) {
    ReaderRig r;
    // Each action fires 2 s into the 8 s outro; an ending case must return within 5 ms, so at the
    // first poll after it.
    r.Host().At(2000 * kMs, c.action);
    ShowOutroCover(r.resources, r.video, r.mouse);
    if (c.ends) {
      EXPECT_LT(r.Host().now, 2005 * kMs) << c.what;
    } else {
      EXPECT_GE(r.Host().now, 8000 * kMs) << c.what;
    }
  }
  ReaderRig r;
  r.Host().At(100 * kMs, [](Machine& m, HeadlessHost&) { m.PushKey('x', 0x2D); });
  ShowOutroCover(r.resources, r.video, r.mouse);
  // A separate run, since the key's fate is checked after the cover returns.
  EXPECT_EQ(KeyWaiting(), 1);  // the key that ended the cover stays waiting
}

TEST(Covers, AButtonAlreadyDownEndsTheIntroAtItsFirstPoll) {
  ReaderRig r;
  // The button is already down before the call, so the intro ends inside its 50 ms pause plus one
  // poll, under 60 ms.
  r.Host().Press(0);
  ShowIntroCover(r.resources, r.video, r.mouse);
  EXPECT_LT(r.Host().now, 60 * kMs);
  EXPECT_STREQ(currentMusic, "music1.xm");  // the tune starts all the same
}

}  // namespace
