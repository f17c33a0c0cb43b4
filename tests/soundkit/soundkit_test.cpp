// The sound kit on its silent device: the memory file, the XM loader's
// refusals, playing, looping and stopping, and what the settings do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "soundkit/binfile.h"
#include "soundkit/ims.h"
#include "soundkit/setup_screen.h"
#include "soundkit/xm.h"
#include "support/xm_maker.h"

namespace {

// The kit started on its silent device with the defaults and `change` applied.
struct QuietKit {
  ImsSettings settings{};
  explicit QuietKit(void (*change)(ImsSettings&) = nullptr) {
    ImsFillDefaults(settings);
    settings.quiet = 1;
    if (change != nullptr) change(settings);
    started = ImsInit(settings);
  }
  ~QuietKit() { ImsClose(); }
  int started = 0;
};

int Load(XmModule& m, const std::vector<uint8_t>& bytes) {
  mbinfile f(bytes.data(), int32_t(bytes.size()));
  return XmLoadModule(m, f);
}

// Root mean square of 16-bit stereo frames [from, to) of `samples`.
double Rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from * 2; i < to * 2; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / double((to - from) * 2));
}

std::vector<int16_t> Render(double seconds, int rate = 44100) {
  std::vector<int16_t> out(size_t(seconds * rate) * 2);
  EXPECT_EQ(ImsRender(out.data(), int32_t(out.size() * 2)), int32_t(out.size() * 2));
  return out;
}

TEST(Binfile, MemoryViewReadsAndSeeksInsideItsBytes) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  mbinfile f(bytes, 5);
  uint8_t buf[8] = {};
  EXPECT_EQ(f.Read(buf, 3), 3);
  EXPECT_EQ(f.Read(buf, 8), 2);
  EXPECT_EQ(buf[1], 5);
  EXPECT_TRUE(f.Eof());
  EXPECT_EQ(f.Read(buf, 1), 0);
  EXPECT_EQ(f.Seek(6), 0);
  EXPECT_EQ(f.Tell(), 5);
  EXPECT_EQ(f.Seek(-1), 0);
  EXPECT_EQ(f.Seek(1), 1);
  EXPECT_EQ(f.Read(buf, -4), 0);
  f.Close();
  EXPECT_EQ(f.Length(), 0);
  EXPECT_EQ(f.Read(buf, 1), 0);
  EXPECT_EQ(f.Open(nullptr, 4), 0);
  EXPECT_EQ(f.Open(bytes, -1), 0);
}

TEST(XmLoader, RefusesWhatItCannotPlay) {
  const std::vector<uint8_t> good = MakeXm();
  struct Case {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    int result;
  };
  const Case cases[] = {
      {"a good module", [](std::vector<uint8_t>&) {}, XM_OK},
      {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, XM_ERR_SHORT},
      {"shorter than the header", [](std::vector<uint8_t>& b) { b.resize(73); }, XM_ERR_SHORT},
      {"signature", [](std::vector<uint8_t>& b) { b[9] = 'm'; }, XM_ERR_SIGNATURE},
      {"marker at byte 37", [](std::vector<uint8_t>& b) { b[37] = 0x1B; }, XM_ERR_SIGNATURE},
      {"version 1.03", [](std::vector<uint8_t>& b) { b[58] = 0x03; }, XM_ERR_VERSION},
      {"version 0.04 with a high byte", [](std::vector<uint8_t>& b) { b[59] = 0x00; }, XM_ERR_VERSION},
      {"no instruments", [](std::vector<uint8_t>& b) { b[72] = 0; }, XM_ERR_NO_INSTRUMENTS},
      // Headers that pass the first checks but that the player library refuses.
      {"no channels", [](std::vector<uint8_t>& b) { b[68] = 0; }, XM_ERR_DAMAGED},
      {"300 patterns", [](std::vector<uint8_t>& b) { b[71] = 1; }, XM_ERR_DAMAGED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    XmModule m;
    EXPECT_EQ(Load(m, bytes), c.result);
    EXPECT_EQ(m.song != nullptr, c.result == XM_OK);
    XmFreeModule(m);
    XmFreeModule(m);  // freeing twice, or after a failed load, is safe
  }
}

TEST(XmLoader, DamagedModulesLoadOrFailButNeverReadOutOfBounds) {
  const std::vector<uint8_t> good = MakeXm();
  QuietKit kit;
  for (size_t cut = 74; cut < good.size(); cut += 37) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
    XmModule m;
    if (Load(m, bytes) == XM_OK && XmLoadSamples(m) && XmPlay(m)) Render(0.05);
  }
  for (size_t at = 60; at < good.size(); at += 11) {
    std::vector<uint8_t> bytes = good;
    bytes[at] ^= 0xA5;
    XmModule m;
    if (Load(m, bytes) == XM_OK && XmLoadSamples(m) && XmPlay(m)) Render(0.05);
  }
}

TEST(XmPlayer, AGeneratedModulePlaysAfterItsBytesAreGone) {
  QuietKit kit;
  ASSERT_EQ(kit.started, 1);
  EXPECT_STREQ(ImsDeviceName(), "quiet");
  XmModule m;
  {
    std::vector<uint8_t> bytes = MakeXm();
    ASSERT_EQ(Load(m, bytes), XM_OK);
    std::memset(bytes.data(), 0, bytes.size());
  }
  EXPECT_EQ(m.channelCount, 4);
  EXPECT_EQ(m.instrumentCount, 1);
  EXPECT_STREQ(m.name, "generated tune");
  EXPECT_EQ(XmPlay(m), 0);  // samples not yet handed over
  ASSERT_EQ(XmLoadSamples(m), 1);
  ASSERT_EQ(XmPlay(m), 1);
  XmSetLoop(1);
  std::vector<int16_t> pcm = Render(1.0);
  EXPECT_GT(Rms(pcm, 0, pcm.size() / 2), 500.0);
  XmStop();
  std::vector<int16_t> after = Render(0.1);
  EXPECT_EQ(Rms(after, 0, after.size() / 2), 0.0);
  XmStop();  // stopping twice is safe
}

TEST(XmPlayer, LoopingGoesOnPastTheSongsEnd) {
  XmMakerOptions o;
  o.patterns = 1;  // about 0.96 s
  double song = XmSongSeconds(o);
  for (int loop : {1, 0}) {
    SCOPED_TRACE(loop);
    QuietKit kit;
    XmModule m;
    ASSERT_EQ(Load(m, MakeXm(o)), XM_OK);
    ASSERT_TRUE(XmLoadSamples(m) && XmPlay(m));
    XmSetLoop(loop);
    std::vector<int16_t> pcm = Render(3 * song);
    size_t end = size_t(song * 44100);
    double tail = Rms(pcm, end + 44100 / 4, pcm.size() / 2);  // from a quarter second past the end
    if (loop) {
      EXPECT_GT(tail, 500.0);
    } else {
      EXPECT_LT(tail, 50.0);
    }
  }
}

TEST(XmPlayer, FreeingOrReloadingStopsWhatPlays) {
  QuietKit kit;
  XmModule m;
  const std::vector<uint8_t> bytes = MakeXm();
  ASSERT_EQ(Load(m, bytes), XM_OK);
  ASSERT_TRUE(XmLoadSamples(m) && XmPlay(m));
  ASSERT_EQ(Load(m, bytes), XM_OK);  // a load into a playing record stops it first
  EXPECT_EQ(Rms(Render(0.1), 0, 4410), 0.0);
  ASSERT_TRUE(XmLoadSamples(m) && XmPlay(m));
  XmFreeModule(m);
  EXPECT_EQ(Rms(Render(0.1), 0, 4410), 0.0);
  EXPECT_EQ(XmLoadSamples(m), 0);
}

TEST(ImsKit, SettingsShapeTheOutput) {
  XmMakerOptions o;
  o.samplePanning = 0;  // hard left
  const std::vector<uint8_t> bytes = MakeXm(o);
  struct Case {
    const char* name;
    void (*change)(ImsSettings&);
    int frameBytes;
  };
  const Case cases[] = {
      {"defaults", [](ImsSettings&) {}, 4},
      {"mono", [](ImsSettings& s) { s.stereo = 0; }, 2},
      {"8 bit", [](ImsSettings& s) { s.sixteenBit = 0; }, 2},
      {"inverted", [](ImsSettings& s) { s.panning = -100; }, 4},
      {"mono panning", [](ImsSettings& s) { s.panning = 0; }, 4},
      {"no gain", [](ImsSettings& s) { s.amplify = 0; }, 4},
      {"no interpolation", [](ImsSettings& s) { s.interpolation = 0; }, 4},
  };
  struct Levels {
    double left = 0, right = 0;
  };
  std::vector<Levels> levels;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietKit kit(c.change);
    ASSERT_EQ(kit.started, 1);
    XmModule m;
    ASSERT_EQ(Load(m, bytes), XM_OK);
    ASSERT_TRUE(XmLoadSamples(m) && XmPlay(m));
    std::vector<uint8_t> out(size_t(c.frameBytes) * 22050);
    ASSERT_EQ(ImsRender(out.data(), int32_t(out.size())), int32_t(out.size()));
    Levels l;
    size_t frames = out.size() / size_t(c.frameBytes);
    for (size_t i = 0; i < frames; ++i) {
      const uint8_t* f = &out[i * size_t(c.frameBytes)];
      double a = 0, b = 0;
      if (c.frameBytes == 4) {
        a = int16_t(f[0] | f[1] << 8);
        b = int16_t(f[2] | f[3] << 8);
      } else if (kit.settings.sixteenBit) {
        a = b = int16_t(f[0] | f[1] << 8);
      } else {
        a = (f[0] - 128) * 256.0;
        b = (f[1] - 128) * 256.0;
      }
      l.left += a * a;
      l.right += b * b;
    }
    levels.push_back(l);
  }
  const Levels& normal = levels[0];
  EXPECT_GT(normal.left, 10 * normal.right);       // hard left stays left
  EXPECT_GT(levels[1].left, 0.0);                  // mono plays
  EXPECT_GT(levels[2].left, 0.0);                  // 8 bit plays, around 128
  EXPECT_GT(levels[3].right, 10 * levels[3].left);  // inverted: on the right
  EXPECT_NEAR(levels[4].left, levels[4].right, levels[4].left * 0.01);
  EXPECT_EQ(levels[5].left + levels[5].right, 0.0);
  EXPECT_GT(levels[6].left, 0.0);
}

TEST(ImsKit, NothingPlaysOrRendersBeforeTheStartOrAfterTheClose) {
  XmModule m;
  ASSERT_EQ(Load(m, MakeXm()), XM_OK);
  EXPECT_EQ(XmLoadSamples(m), 0);
  int16_t buf[4];
  EXPECT_EQ(ImsRender(buf, sizeof buf), 0);
  {
    QuietKit kit;
    ASSERT_TRUE(XmLoadSamples(m) && XmPlay(m));
  }
  EXPECT_EQ(ImsRender(buf, sizeof buf), 0);
  ImsClose();  // closing a closed kit does nothing
  XmFreeModule(m);
}

TEST(ImsKit, IMSQUIETStartsTheDefaultsOnTheSilentDevice) {
  setenv("IMSQUIET", "1", 1);
  ImsSettings s;
  ImsFillDefaults(s);
  EXPECT_EQ(s.showSetup, 1);
  EXPECT_EQ(s.bufferLength, 8192);
  EXPECT_EQ(ImsInit(s), 1);
  EXPECT_STREQ(ImsDeviceName(), "quiet");
  ImsClose();
  EXPECT_STREQ(ImsDeviceName(), "");
  unsetenv("IMSQUIET");
}

TEST(SetupScreen, ReturnOrEscTwiceWithinTwoSeconds) {
  using K = DoublePress;
  struct Press {
    K::Key key;
    uint32_t ms;
    K::Outcome want;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
  };
  const Case cases[] = {
      {"return twice", {{K::RETURN, 100, K::ARMED}, {K::RETURN, 900, K::START}}},
      {"esc twice", {{K::ESCAPE, 100, K::ARMED}, {K::ESCAPE, 2000, K::QUIT}}},
      {"too slow", {{K::RETURN, 100, K::ARMED}, {K::RETURN, 2200, K::ARMED}, {K::RETURN, 2300, K::START}}},
      {"another key cancels",
       {{K::ESCAPE, 100, K::ARMED}, {K::OTHER, 200, K::NOTHING}, {K::ESCAPE, 300, K::ARMED}}},
      {"esc then return", {{K::ESCAPE, 100, K::ARMED}, {K::RETURN, 200, K::ARMED}, {K::RETURN, 300, K::START}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoublePress d;
    for (const Press& p : c.presses) EXPECT_EQ(d.Press(p.key, p.ms), p.want);
  }
}

}  // namespace
