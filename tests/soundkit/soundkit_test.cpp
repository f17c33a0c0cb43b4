// The sound kit on a headless machine: the memory file, the XM loader's
// refusals, playing, looping and stopping, what the settings do, odd outputs
// (the kit renders exactly what it is asked for in the format the output
// opened in), and the set-up screen on a scripted terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "soundkit/binfile.h"
#include "soundkit/ims.h"
#include "soundkit/remembered.h"
#include "soundkit/setup_screen.h"
#include "soundkit/xm.h"
#include "support/headless.h"
#include "support/xm_maker.h"

namespace {

// The kit started on a headless machine's output with the defaults and
// `change` applied.
struct HeadlessKit {
  // The machine is declared first, so it exists before the constructor calls ImsInit on its
  // output, and it is destroyed only after the destructor's ImsClose has run.
  HeadlessMachine m;
  ImsSettings settings{};
  // Holds what ImsInit returned; the tests expect 1 for a kit that started.
  int started = 0;
  // The defaults are filled before `change` runs, so a case only has to set the fields it varies;
  // a null `change` starts with the bare defaults.
  explicit HeadlessKit(void (*change)(ImsSettings&) = nullptr) {
    ImsFillDefaults(settings);
    if (change != nullptr) change(settings);
    started = ImsInit(settings);
  }
  ~HeadlessKit() { ImsClose(); }
  CCapturedAudio& Audio() { return m.host->audio; }

  // `seconds` of 16-bit stereo at 44,100 Hz, as the output pulls it.
  std::vector<int16_t> Render(double seconds) {
    // The count is frames (seconds times 44,100, truncated) times two channels, so 0.05 s gives
    // 2,205 frames, 4,410 values and a pull of 8,820 bytes. This matches the output only while the
    // kit runs in its default 16-bit stereo at 44,100 Hz.
    std::vector<int16_t> out(size_t(seconds * 44100) * 2);
    // Pull reports false when nothing can render, as before ImsInit or after ImsClose. The failure
    // is recorded, but the zero-filled vector is still returned.
    EXPECT_TRUE(Audio().Pull(std::span(reinterpret_cast<uint8_t*>(out.data()), out.size() * 2)));
    return out;
  }
};

int Load(XmModule& m, const std::vector<uint8_t>& bytes) {
  // The memory view reads straight from the caller's vector, so `bytes` must stay alive for the
  // whole load call.
  mbinfile f(bytes.data(), int32_t(bytes.size()));
  return XmLoadModule(m, f);
}

// Root mean square of 16-bit stereo frames [from, to) of `samples`.
double Rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
  // The range is in frames, not samples: each frame holds two values, so the indices are doubled.
  // `to` must be above `from`, and `to` at most `samples.size() / 2`.
  double sum = 0;
  for (size_t i = from * 2; i < to * 2; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / double((to - from) * 2));
}

TEST(Binfile, MemoryViewReadsAndSeeksInsideItsBytes) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  mbinfile f(bytes, 5);
  uint8_t buf[8] = {};
  // Three of the five bytes are read, so the next read asks for 8 and gets only the last 2, with
  // buf[0] = 4 and buf[1] = 5.
  EXPECT_EQ(f.Read(buf, 3), 3);
  EXPECT_EQ(f.Read(buf, 8), 2);
  EXPECT_EQ(buf[1], 5);
  EXPECT_TRUE(f.Eof());
  EXPECT_EQ(f.Read(buf, 1), 0);
  // A seek past the end returns 0 and leaves the position where it was, at 5.
  EXPECT_EQ(f.Seek(6), 0);
  EXPECT_EQ(f.Tell(), 5);
  // A negative position is refused the same way. A seek inside the bytes returns 1.
  EXPECT_EQ(f.Seek(-1), 0);
  EXPECT_EQ(f.Seek(1), 1);
  EXPECT_EQ(f.Read(buf, -4), 0);
  // After Close the view has no length and reads nothing. Opening from a null pointer or with a
  // negative length fails with 0.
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
  // Each case damages its own fresh copy of the good module. The case names say which header byte
  // is changed and why the loader should refuse it.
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
    // A loaded song is present exactly when the load returned XM_OK, and absent after any refusal.
    EXPECT_EQ(m.song != nullptr, c.result == XM_OK);
    XmFreeModule(m);
    XmFreeModule(m);  // freeing twice, or after a failed load, is safe
  }
}

TEST(XmLoader, DamagedModulesLoadOrFailButNeverReadOutOfBounds) {
  const std::vector<uint8_t> good = MakeXm();
  HeadlessKit kit;
  // The cuts start one byte past the 73-byte length that the refusals test expects to be
  // XM_ERR_SHORT. They then step by 37 bytes up to the full length.
  for (size_t cut = 74; cut < good.size(); cut += 37) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
    XmModule m;
    // Nothing is expected here beyond every call returning. The && order means samples are handed
    // over only after a good load, and playing starts only after the samples are in. A failure at
    // any step skips the render.
    if (Load(m, bytes) == XM_OK && XmLoadSamples(m) && XmPlay(m)) kit.Render(0.05);
  }
  for (size_t at = 60; at < good.size(); at += 11) {
    std::vector<uint8_t> bytes = good;
    // Each step flips the bits of one byte with 0xA5, on a fresh copy, so each run carries exactly
    // one damaged byte.
    bytes[at] ^= 0xA5;
    XmModule m;
    if (Load(m, bytes) == XM_OK && XmLoadSamples(m) && XmPlay(m)) kit.Render(0.05);
  }
}

TEST(XmPlayer, AGeneratedModulePlaysAfterItsBytesAreGone) {
  HeadlessKit kit;
  ASSERT_EQ(kit.started, 1);
  EXPECT_STREQ(ImsDeviceName(), "headless output");
  XmModule m;
  {
    std::vector<uint8_t> bytes = MakeXm();
    ASSERT_EQ(Load(m, bytes), XM_OK);
    // The bytes are zeroed and then freed when the scope ends. Anything the module reads from here
    // on must come from its own storage.
    std::memset(bytes.data(), 0, bytes.size());
  }
  EXPECT_EQ(m.channelCount, 4);
  EXPECT_EQ(m.instrumentCount, 1);
  EXPECT_STREQ(m.name, "generated tune");
  // XmPlay returns 0 until XmLoadSamples has handed the samples over.
  EXPECT_EQ(XmPlay(m), 0);  // samples not yet handed over
  EXPECT_TRUE(kit.Audio().idle);  // the output is told when nothing plays
  ASSERT_EQ(XmLoadSamples(m), 1);
  ASSERT_EQ(XmPlay(m), 1);
  EXPECT_FALSE(kit.Audio().idle);
  // With looping on, the one-second render keeps sounding whatever the song's length.
  XmSetLoop(1);
  std::vector<int16_t> pcm = kit.Render(1.0);
  // pcm.size() / 2 is the frame count, so the level is taken over the whole second.
  EXPECT_GT(Rms(pcm, 0, pcm.size() / 2), 500.0);
  XmStop();
  EXPECT_TRUE(kit.Audio().idle);
  std::vector<int16_t> after = kit.Render(0.1);
  // After XmStop the output is exact silence, not merely quiet.
  EXPECT_EQ(Rms(after, 0, after.size() / 2), 0.0);
  XmStop();  // stopping twice is safe
}

TEST(XmPlayer, LoopingGoesOnPastTheSongsEnd) {
  XmMakerOptions o;
  o.patterns = 1;  // about 0.96 s
  // The song's length is worked out from the same options the module is made from.
  double song = XmSongSeconds(o);
  for (int loop : {1, 0}) {
    SCOPED_TRACE(loop);
    HeadlessKit kit;
    XmModule m;
    ASSERT_EQ(Load(m, MakeXm(o)), XM_OK);
    ASSERT_TRUE(XmLoadSamples(m) && XmPlay(m));
    XmSetLoop(loop);
    std::vector<int16_t> pcm = kit.Render(3 * song);
    // This is the frame where the song ends. For the 0.96 s song that is 42,336, so the tail
    // starts at 53,361, a quarter second (11,025 frames) later.
    size_t end = size_t(song * 44100);
    double tail = Rms(pcm, end + 44100 / 4, pcm.size() / 2);  // from a quarter second past the end
    if (loop) {
      EXPECT_GT(tail, 500.0);
    } else {
      // Without looping the tail must be near silence. The limit is below 50, not exactly zero.
      EXPECT_LT(tail, 50.0);
    }
  }
}

TEST(XmPlayer, FreeingOrReloadingStopsWhatPlays) {
  HeadlessKit kit;
  XmModule m;
  const std::vector<uint8_t> bytes = MakeXm();
  ASSERT_EQ(Load(m, bytes), XM_OK);
  ASSERT_TRUE(XmLoadSamples(m) && XmPlay(m));
  ASSERT_EQ(Load(m, bytes), XM_OK);  // a load into a playing record stops it first
  // The 0.1 s render is 4,410 frames, so the whole of it must be silent.
  EXPECT_EQ(Rms(kit.Render(0.1), 0, 4410), 0.0);
  ASSERT_TRUE(XmLoadSamples(m) && XmPlay(m));
  // Freeing a module while it plays stops it and marks the output idle.
  XmFreeModule(m);
  EXPECT_TRUE(kit.Audio().idle);
  EXPECT_EQ(Rms(kit.Render(0.1), 0, 4410), 0.0);
  // The freed record has nothing left to hand over, so XmLoadSamples returns 0.
  EXPECT_EQ(XmLoadSamples(m), 0);
}

TEST(ImsKit, SettingsShapeTheOutput) {
  XmMakerOptions o;
  o.samplePanning = 0;  // hard left
  const std::vector<uint8_t> bytes = MakeXm(o);
  struct Case {
    const char* name;
    void (*change)(ImsSettings&);
    // This is the size of one output frame for the case. It is 4 for 16-bit stereo, and 2 for
    // either 16-bit mono or 8-bit stereo.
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
    HeadlessKit kit(c.change);
    ASSERT_EQ(kit.started, 1);
    XmModule m;
    ASSERT_EQ(Load(m, bytes), XM_OK);
    ASSERT_TRUE(XmLoadSamples(m) && XmPlay(m));
    // 22,050 frames is half a second, since none of these cases changes the 44,100 Hz rate.
    std::vector<uint8_t> out(size_t(c.frameBytes) * 22050);
    ASSERT_TRUE(kit.Audio().Pull(std::span(out)));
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
        // Otherwise it is 8-bit stereo, unsigned around 128. It is scaled by 256 to compare with
        // the 16-bit levels.
        a = (f[0] - 128) * 256.0;
        b = (f[1] - 128) * 256.0;
      }
      l.left += a * a;
      l.right += b * b;
    }
    levels.push_back(l);
  }
  // The indices follow the order of `cases`, so reordering the table breaks these checks.
  const Levels& normal = levels[0];
  EXPECT_GT(normal.left, 10 * normal.right);       // hard left stays left
  EXPECT_GT(levels[1].left, 0.0);                  // mono plays
  EXPECT_GT(levels[2].left, 0.0);                  // 8 bit plays, around 128
  EXPECT_GT(levels[3].right, 10 * levels[3].left);  // inverted: on the right
  // With panning 0, the hard-left sample must come out equally on both sides, within 1%.
  EXPECT_NEAR(levels[4].left, levels[4].right, levels[4].left * 0.01);
  // Zero gain must give exact silence on both channels.
  EXPECT_EQ(levels[5].left + levels[5].right, 0.0);
  EXPECT_GT(levels[6].left, 0.0);
}

TEST(ImsKit, NothingPlaysOrRendersBeforeTheStartOrAfterTheClose) {
  HeadlessMachine machine;
  XmModule m;
  ASSERT_EQ(Load(m, MakeXm()), XM_OK);
  // Before ImsInit, samples cannot be handed over and the output renders nothing.
  EXPECT_EQ(XmLoadSamples(m), 0);
  uint8_t buf[8];
  EXPECT_FALSE(machine.host->audio.Pull(std::span(buf)));
  {
    ImsSettings s;
    ImsFillDefaults(s);
    ASSERT_EQ(ImsInit(s), 1);
    ASSERT_TRUE(XmLoadSamples(m) && XmPlay(m));
    // The kit is closed while a module still plays. After that, the output must refuse pulls
    // again.
    ImsClose();
  }
  EXPECT_FALSE(machine.host->audio.Pull(std::span(buf)));
  ImsClose();  // closing a closed kit does nothing
  XmFreeModule(m);
}

TEST(ImsKit, QuietStartsTheSilentDeviceWithoutOutputOrSetUpScreen) {
  HeadlessMachine m;
  m.host->terminal.interactive = true;
  ImsSettings s;
  ImsFillDefaults(s);
  // The defaults show the set-up screen and use a buffer length of 8,192.
  EXPECT_EQ(s.showSetup, 1);
  EXPECT_EQ(s.bufferLength, 8192);
  s.quiet = 1;
  // Setting quiet skips the screen even on an interactive terminal, and opens no output.
  EXPECT_EQ(ImsInit(s), 1);
  EXPECT_STREQ(ImsDeviceName(), "quiet");
  EXPECT_FALSE(m.host->audio.open);
  EXPECT_EQ(m.host->terminal.openings, 0);
  ImsClose();
  // The device name is empty again once the kit is closed.
  EXPECT_STREQ(ImsDeviceName(), "");
}

TEST(ImsKit, AnOutputThatDoesNotOpenFailsTheStart) {
  HeadlessMachine m;
  // This makes the headless output fail to open. ImsInit then returns 0 and names no device.
  m.host->audio.opens = false;
  ImsSettings s;
  ImsFillDefaults(s);
  EXPECT_EQ(ImsInit(s), 0);
  EXPECT_STREQ(ImsDeviceName(), "");
}

// A sample of the output's kind at `at`, scaled to -1 .. 1.
double SampleAt(const uint8_t* at, const AudioFormat& f) {
  const int bytes = SampleBytes(f.sample);
  uint32_t v = 0;
  // The bytes are gathered into `v` as little-endian, with the byte order reversed for big-endian
  // outputs. For example, S16 big-endian bytes 0x12, 0x34 give v = 0x1234.
  for (int i = 0; i < bytes; ++i) v |= uint32_t(at[f.bigEndian ? bytes - 1 - i : i]) << (8 * i);
  switch (f.sample) {
    case SAMPLE_U8:
      // Unsigned kinds are centred by subtracting their midpoint before scaling.
      return (double(v) - 128) / 128;
    case SAMPLE_S8:
      return double(int8_t(v)) / 128;
    case SAMPLE_U16:
      return (double(v) - 32768) / 32768;
    case SAMPLE_S16:
      return double(int16_t(v)) / 32768;
    case SAMPLE_S32:
      return double(int32_t(v)) / 2147483648.0;
    default:
      // Every other kind is read as a 32-bit float.
      return double(std::bit_cast<float>(v));
  }
}

// Outputs that open in another format than the kit asks for (44,100 Hz,
// 16-bit stereo, 5,512 frames a pull): every pull, of the device's size or
// smaller or larger, part frames included, is filled to its last byte and
// not one byte further (each goes into a buffer of exactly its size).
TEST(ImsKit, RendersExactlyWhatTheOutputPullsInTheFormatItOpenedIn) {
  struct Case {
    const char* what;
    AudioFormat reports;
  } cases[] = {
      {"mono, unsigned 8 bit, 5,512 Hz", {5512, 1, SAMPLE_U8, false, 1000}},
      {"stereo, signed 8 bit, 11,025 Hz", {11025, 2, SAMPLE_S8, false, 3001}},
      {"mono, 16 bit big-endian, 44,100 Hz", {44100, 1, SAMPLE_S16, true, 5512}},
      {"stereo, unsigned 16 bit, 48,000 Hz", {48000, 2, SAMPLE_U16, false, 1023}},
      {"stereo, unsigned 16 bit big-endian, 11,025 Hz", {11025, 2, SAMPLE_U16, true, 777}},
      {"stereo, float, 5,512 Hz", {5512, 2, SAMPLE_F32, false, 8192}},
      {"quad, 32 bit, 44,100 Hz", {44100, 4, SAMPLE_S32, false, 735}},
      {"5.1, float big-endian, 48,000 Hz", {48000, 6, SAMPLE_F32, true, 4096}},
      {"7.1, unsigned 8 bit, 44,100 Hz", {44100, 8, SAMPLE_U8, false, 333}},
  };
  const std::vector<uint8_t> bytes = MakeXm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine machine;
    CCapturedAudio& audio = machine.host->audio;
    // This is the format the output claims to open in. Whatever it is, the kit must still ask for
    // 44,100 Hz, 16-bit stereo.
    audio.reports = c.reports;
    ImsSettings s;
    ImsFillDefaults(s);
    ASSERT_EQ(ImsInit(s), 1);
    EXPECT_EQ(audio.asked.rate, 44100);
    EXPECT_EQ(audio.asked.channels, 2);
    EXPECT_EQ(audio.asked.sample, SAMPLE_S16);
    XmModule m;
    ASSERT_EQ(Load(m, bytes), XM_OK);
    ASSERT_TRUE(XmLoadSamples(m) && XmPlay(m));
    XmSetLoop(1);

    const AudioFormat& f = audio.format;
    const size_t sample = size_t(SampleBytes(f.sample));
    const size_t frame = size_t(FrameBytes(f));
    // For the 7.1 unsigned 8-bit case this gives a sample of 1 byte, a frame of 8 bytes and a
    // device buffer of 2,664 bytes.
    const size_t device = size_t(f.frames) * frame;
    double music = 0;  // the loudest sample of the first two channels
    // With an 8-byte frame the lengths are 2,664, 1, 7, 61, 7,997 and 2,664 bytes. For the 1-byte
    // mono frame, frame − 1 is 0, so an empty pull is tried too.
    for (size_t len : {device, size_t(1), frame - 1, 7 * frame + frame / 2 + 1, 3 * device + 5, device}) {
      SCOPED_TRACE(len);
      std::vector<uint8_t> out = audio.Pull(len);
      ASSERT_EQ(out.size(), len);
      const size_t whole = len / frame;
      for (size_t i = 0; i < whole; ++i) {
        for (int ch = 0; ch < f.channels; ++ch) {
          double v = SampleAt(&out[i * frame + size_t(ch) * sample], f);
          // Only the first two channels carry the music. Every channel past them must be exact
          // zero.
          if (ch < 2) {
            music = std::max(music, std::abs(v));
          } else {
            ASSERT_EQ(v, 0.0) << "channel " << ch << " of frame " << i;
          }
        }
      }
      // A part frame at the end is silence: unsigned samples at their middle.
      for (size_t i = whole * frame; i < len; ++i) {
        // This is the byte's place inside its sample. Unsigned 16-bit silence is 0x8000, so its
        // 0x80 byte sits at offset 1 little-endian or offset 0 big-endian. Signed and float
        // silence is all zero bytes.
        const size_t inSample = (i - whole * frame) % sample;
        uint8_t want = 0;
        if (f.sample == SAMPLE_U8) want = 0x80;
        if (f.sample == SAMPLE_U16) want = inSample == (f.bigEndian ? 0u : 1u) ? 0x80 : 0;
        EXPECT_EQ(out[i], want) << "byte " << i;
      }
    }
    // This is the loudest sample over all the pulls of the case. For mono outputs only channel 0
    // counts.
    EXPECT_GT(music, 0.02);
    XmFreeModule(m);
    ImsClose();
  }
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
  // A second press of the same key completes only if it comes within 2,000 ms: 100 to 2,000 is a
  // 1,900 ms gap and quits. In "too slow" the 2,100 ms gap only arms again, and that press becomes
  // the first of the pair that starts at 2,300. Another key disarms and gives NOTHING. A different
  // one of the two keys arms anew instead of completing.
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

// The set-up screen on an interactive terminal, driven by its keys: the
// device row picks the output (the detected one first), the other rows the
// format asked for; Return twice starts, Esc twice or a terminal that goes
// away quits.
TEST(SetupScreen, KeysChooseTheOutputAndTheFormatOrQuit) {
  constexpr int kEsc = 27, kReturn = '\r';
  struct Case {
    const char* what;
    std::deque<int> keys;
    int started;
    const char* device;
    int rate;  // asked of the output; 0: none opened
    int sample;
  } cases[] = {
      {"return twice", {kReturn, kReturn}, 1, "headless output", 44100, SAMPLE_S16},
      {"the silent device", {TERMINAL_KEY_LEFT, kReturn, kReturn}, 1, "quiet", 0, 0},
      {"48,000 Hz, 8 bit", {TERMINAL_KEY_DOWN, TERMINAL_KEY_RIGHT, TERMINAL_KEY_DOWN, ' ', kReturn, kReturn},
       1, "headless output", 48000, SAMPLE_U8},
      {"a typed rate", {TERMINAL_KEY_DOWN, '2', '2', '0', '5', '0', kReturn, kReturn}, 1, "headless output",
       22050, SAMPLE_S16},
      {"esc twice", {kEsc, kEsc}, 0, "", 0, 0},
      {"another key between", {kEsc, 'x', kEsc, TERMINAL_NO_KEY, kEsc}, 0, "", 0, 0},
      {"the terminal goes away", {TERMINAL_KEY_DOWN}, 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    CScriptedTerminal& t = m.host->terminal;
    t.interactive = true;
    // The scripted terminal hands out these keys in order. Running out of keys stands for the
    // terminal going away.
    t.keys = c.keys;
    ImsSettings s;
    ImsFillDefaults(s);
    EXPECT_EQ(ImsInit(s), c.started);
    // The terminal must be opened exactly once, given back, and left with no keys unread.
    EXPECT_EQ(t.openings, 1);
    EXPECT_FALSE(t.isOpen);  // given back
    EXPECT_TRUE(t.keys.empty());
    const std::string screen = t.Screen();
    // Both devices and the help line must be on the screen in every case, including the ones that
    // quit.
    EXPECT_NE(screen.find(") quiet"), std::string::npos) << screen;
    EXPECT_NE(screen.find(") headless output"), std::string::npos) << screen;
    EXPECT_NE(screen.find("2*return:start, 2*esc:quit,"), std::string::npos) << screen;
    EXPECT_STREQ(ImsDeviceName(), c.device);
    EXPECT_EQ(m.host->audio.open, c.rate != 0);
    if (c.rate != 0) {
      EXPECT_EQ(m.host->audio.asked.rate, c.rate);
      EXPECT_EQ(m.host->audio.asked.sample, c.sample);
    }
    ImsClose();
  }
}

// The choice made on the set-up screen is kept through the host and offered
// first at the next start: Return twice then takes it again.
TEST(SetupScreen, TheLastChoiceIsKeptAndOfferedFirstNextTime) {
  constexpr int kReturn = '\r';
  struct Case {
    const char* what;
    std::deque<int> firstKeys;
    const char* device;
    int rate;  // asked of the output; 0: none opened
    int sample;
  } cases[] = {
      {"the silent device", {TERMINAL_KEY_LEFT, kReturn, kReturn}, "quiet", 0, 0},
      {"48,000 Hz, 8 bit", {TERMINAL_KEY_DOWN, TERMINAL_KEY_RIGHT, TERMINAL_KEY_DOWN, ' ', kReturn, kReturn},
       "headless output", 48000, SAMPLE_U8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> kept;
    // The two runs share `kept`. The second run presses only Return twice, so matching the first
    // run's device and format shows the kept choice was offered first.
    for (int run = 0; run < 2; ++run) {
      HeadlessMachine m;
      m.host->settings = kept;
      m.host->terminal.interactive = true;
      m.host->terminal.keys = run == 0 ? c.firstKeys : std::deque<int>{kReturn, kReturn};
      ImsSettings s;
      ImsFillDefaults(s);
      ASSERT_EQ(ImsInit(s), 1);
      EXPECT_STREQ(ImsDeviceName(), c.device) << "run " << run;
      EXPECT_EQ(m.host->audio.open, c.rate != 0);
      if (c.rate != 0) {
        EXPECT_EQ(m.host->audio.asked.rate, c.rate) << "run " << run;
        EXPECT_EQ(m.host->audio.asked.sample, c.sample) << "run " << run;
      }
      EXPECT_EQ(m.host->err, "");
      ImsClose();
      kept = m.host->settings;
      // Every run, including the one that only confirms, must leave the set-up entry in the host's
      // settings.
      ASSERT_EQ(kept.count(REMEMBERED_SETUP_NAME), 1u);
    }
  }
}

// A kept set-up that is damaged or not this program's is ignored whole, with
// one line that names it; the defaults are offered and the new choice kept.
TEST(SetupScreen, ADamagedOrForeignKeptSetUpIsIgnoredWithOneLine) {
  ImsSettings fortyEight;
  ImsFillDefaults(fortyEight);
  fortyEight.rate = 48000;
  // This reference text keeps the rate at 48,000 and the device as quiet. Every damaged variant
  // below starts from it.
  const std::string good = FormatRememberedSetup(fortyEight, "quiet");
  // This replaces only the first occurrence. Each `from` must be present in `good`, because a
  // failed find passes npos to replace, which throws.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string damaged[] = {
      "",
      "[Sound]\nrate=48000\n",                       // another program's
      good.substr(0, good.size() - 1),                // cut short
      good.substr(0, good.size() / 2),
      replaced("vetra sound settings 1", "vetra sound settings 2"),
      replaced("rate=48000", "rate=480000"),          // out of range
      replaced("rate=48000", "rate=48k"),
      replaced("rate=48000", "rate="),
      replaced("rate=48000", "tempo=48000"),          // unknown key
      replaced("rate=48000", "device=quiet"),         // a key twice
      replaced("device=quiet", "device=qu\x1biet"),   // a control character
      replaced("device=quiet", "device="),
      good + good,
      std::string(100000, 'x'),
  };
  for (const std::string& text : damaged) {
    for (const bool writable : {true, false}) {
      SCOPED_TRACE(text.substr(0, 60) + (writable ? "" : " (where nothing can be written)"));
      ImsSettings untouched;
      ImsFillDefaults(untouched);
      std::string device = "unchanged";
      // A failed parse must leave both the device name and the settings as they were, so the rate
      // stays at the default 44,100.
      EXPECT_FALSE(ParseRememberedSetup(text, untouched, device));
      EXPECT_EQ(device, "unchanged");
      EXPECT_EQ(untouched.rate, 44100);

      HeadlessMachine m;
      m.host->settings[REMEMBERED_SETUP_NAME] = text;
      // This makes every write of the settings fail with this message.
      if (!writable) m.host->settingsRefusal = "the folder is read-only";
      m.host->terminal.interactive = true;
      m.host->terminal.keys = {'\r', '\r'};
      ImsSettings s;
      ImsFillDefaults(s);
      ASSERT_EQ(ImsInit(s), 1);
      EXPECT_STREQ(ImsDeviceName(), "headless output");
      EXPECT_EQ(m.host->audio.asked.rate, 44100);
      // Exactly one line of errors is allowed. It names the set-up entry and says it was ignored,
      // and it mentions the refusal only when nothing could be written.
      EXPECT_EQ(std::count(m.host->err.begin(), m.host->err.end(), '\n'), 1) << m.host->err;
      EXPECT_NE(m.host->err.find(REMEMBERED_SETUP_NAME), std::string::npos) << m.host->err;
      EXPECT_NE(m.host->err.find("ignored"), std::string::npos) << m.host->err;
      EXPECT_EQ(m.host->err.find("read-only") != std::string::npos, !writable) << m.host->err;
      ImsClose();
      // When nothing could be written, there is no new choice to read back.
      if (!writable) continue;
      std::string kept;
      // The ignored text was overwritten by the new choice, the headless output taken by Return
      // twice.
      EXPECT_TRUE(ParseRememberedSetup(m.host->settings[REMEMBERED_SETUP_NAME], s, kept));
      EXPECT_EQ(kept, "headless output");
    }
  }
  // The good one, for contrast, is taken.
  ImsSettings s;
  ImsFillDefaults(s);
  std::string device;
  // The undamaged text parses and gives back both the device and the 48,000 Hz rate.
  ASSERT_TRUE(ParseRememberedSetup(good, s, device));
  EXPECT_EQ(device, "quiet");
  EXPECT_EQ(s.rate, 48000);
}

}  // namespace
