/*
 * Checks the XM writer against libopenmpt as an independent reader. A small module is built in
 * memory and written with WriteXm. The bytes must pass the reader's own header checks, and
 * libopenmpt must load them with the same channels, patterns, orders, cells, pitch and restart
 * position. Separate cases confirm sample pitch by counting zero crossings and confirm that
 * spoiled modules are refused.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "xm/synth.h"
#include "xm/xm_writer.h"
#include "xm_support.h"

namespace {
namespace {

// Builds a one-sample instrument from the "sine" recipe rooted at A-4 at the given bit width.
// ParseSynthRecipe returns an empty string on success, so a bad recipe fails the test here rather
// than yielding a wrong sample later.
XmInstrument SineInstrument(int bits, const std::string& name) {
  SynthRecipe recipe;
  EXPECT_EQ(ParseSynthRecipe("sine", {{"root", "a4"}, {"bits", std::to_string(bits)}}, recipe), "");
  XmInstrument inst;
  inst.name = name;
  inst.samples.push_back(MakeXmSample(Synthesize(recipe), bits, name));
  return inst;
}

// Six channels, three patterns of different lengths, two instruments, an
// order list that loops back to its second entry.
XmModuleData SmallModule() {
  XmModuleData m;
  m.name = "Writer test";
  m.channels = 6;
  m.speed = 5;
  m.bpm = 140;
  // Pattern i gets 16, 32 or 64 rows, each as wide as the six channels; cells are then set through
  // At with that channel count as its third argument.
  for (int rows : {16, 32, 64}) m.patterns.emplace_back(rows, m.channels);
  m.patterns[0].At(0, 0, 6) = XmCell{49, 1, 0x30, 0xA, 0x04};  // C-4, volume 32, slide down 4
  m.patterns[1].At(5, 5, 6) = XmCell{XM_NOTE_OFF, 0, 0, 0, 0};
  m.patterns[2].At(63, 3, 6) = XmCell{61, 2, 0, 0, 0x37};      // C-5, arpeggio 3/7
  m.orders = {0, 1, 2, 1};
  // Restart 1 points at the second order entry, so playback past the fourth order continues with
  // pattern 1.
  m.restart = 1;
  XmInstrument first = SineInstrument(16, "first");
  first.volumeEnvelope.points = {{0, 0}, {4, 64}, {40, 32}, {80, 0}};
  // Sustain is an index into the points, here the third one, at tick 40 with value 32.
  first.volumeEnvelope.sustain = 2;
  first.vibrato = {XM_VIBRATO_SINE, 20, 3, 8};
  first.fadeout = 512;
  m.instruments.push_back(first);
  m.instruments.push_back(SineInstrument(8, "second"));
  return m;
}

TEST(XmWriter, WritesWhatLibopenmptLoadsWithTheSameStructure) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_EQ(WriteXm(SmallModule(), bytes, error), 1) << error;
  EXPECT_TRUE(PassesReaderChecks(bytes));

  auto loaded = Load(bytes);
  openmpt::module& mod = *loaded->module;
  EXPECT_EQ(loaded->log.str(), "");
  EXPECT_EQ(mod.get_metadata("title"), "Writer test");
  EXPECT_EQ(mod.get_num_channels(), 6);
  EXPECT_EQ(mod.get_num_patterns(), 3);
  EXPECT_EQ(mod.get_num_instruments(), 2);
  EXPECT_EQ(mod.get_num_samples(), 2);
  EXPECT_EQ(mod.get_pattern_num_rows(0), 16);
  EXPECT_EQ(mod.get_pattern_num_rows(2), 64);
  ASSERT_EQ(mod.get_num_orders(), 4);
  for (int o = 0; o < 4; ++o) EXPECT_EQ(mod.get_order_pattern(o), std::vector<int>({0, 1, 2, 1})[static_cast<std::size_t>(o)]);

  // libopenmpt shows XM notes one octave higher than FastTracker does,
  // and the volume column in hexadecimal.
  EXPECT_EQ(mod.format_pattern_row_channel(0, 0, 0), "C-5 01v20 A04");
  EXPECT_EQ(mod.format_pattern_row_channel(1, 5, 5), "=== .. .. ...");
  EXPECT_EQ(mod.format_pattern_row_channel(2, 63, 3), "C-6 02 .. 037");
  EXPECT_EQ(mod.format_pattern_row_channel(0, 1, 0), "... .. .. ...");

  // Past the song's end, playback goes on from the restart position.
  mod.set_repeat_count(-1);
  const double duration = mod.get_duration_seconds();
  // Renders half a second past the song's length at 8000 Hz. At speed 5 and 140 bpm a tick is
  // 2.5/140 s (about 17.9 ms) and a row about 89 ms, so playback ends some six rows into pattern
  // 1's 32, still within order 1.
  RenderMono(mod, static_cast<std::size_t>((duration + 0.5) * 8000), 8000);
  EXPECT_EQ(mod.get_current_order(), 1);
}

// A sine made for A-4 must sound at 440 Hz on A-4 and 880 Hz on A-5, in
// both sample widths: this checks the delta coding, the loop and the
// relative note and finetune together.
TEST(XmWriter, SamplesSoundAtTheirNotesPitch) {
  struct Case {
    int bits;
    std::uint8_t note;
    double hz;
  };
  // Note 58 is A-4 and 12 notes make an octave, so 70 must sound at 880 Hz and 46 at 220 Hz.
  for (const Case& c : {Case{16, 58, 440}, Case{16, 70, 880}, Case{8, 58, 440}, Case{8, 46, 220}}) {
    XmModuleData m;
    m.channels = 2;
    m.patterns.emplace_back(64, 2);
    m.patterns[0].At(0, 0, 2) = XmCell{c.note, 1, 0, 0, 0};
    m.orders = {0};
    m.instruments.push_back(SineInstrument(c.bits, "sine"));
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_EQ(WriteXm(m, bytes, error), 1) << error;
    auto loaded = Load(bytes);
    const int rate = 48000;
    const std::vector<float> out = RenderMono(*loaded->module, rate, rate);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(rate));
    int crossings = 0;
    // The window skips the first tenth of a second and spans 0.8 s: samples 4800 to 43200 at 48000
    // Hz.
    const std::size_t from = rate / 10, to = rate / 10 + rate * 8 / 10;
    // Only upward crossings count, one per cycle; 440 Hz gives about 352 of them, and 352 / 0.8 =
    // 440.
    for (std::size_t i = from + 1; i < to; ++i) crossings += out[i - 1] < 0 && out[i] >= 0;
    EXPECT_NEAR(crossings / 0.8, c.hz, c.hz * 0.01) << c.bits << "-bit, note " << int(c.note);
  }
}

TEST(XmWriter, RefusesModulesThatDoNotFitTheFormat) {
  struct Case {
    const char* what;
    void (*spoil)(XmModuleData&);
  };
  const Case cases[] = {
      {"restart past the order list", [](XmModuleData& m) { m.restart = 4; }},
      {"order naming a missing pattern", [](XmModuleData& m) { m.orders.push_back(3); }},
      {"no instruments", [](XmModuleData& m) { m.instruments.clear(); }},
      {"cell naming a missing instrument", [](XmModuleData& m) { m.patterns[0].At(1, 1, 6).instrument = 3; }},
      {"pattern with too few cells", [](XmModuleData& m) { m.patterns[1].cells.pop_back(); }},
      {"sample loop past the end", [](XmModuleData& m) { m.instruments[0].samples[0].loopLength += 1; }},
      {"envelope not starting at tick 0", [](XmModuleData& m) { m.instruments[0].volumeEnvelope.points[0].tick = 1; }},
      {"8-bit sample out of range", [](XmModuleData& m) { m.instruments[1].samples[0].data[0] = 300; }},
  };
  for (const Case& c : cases) {
    // A fresh module per case means only the one spoiled field differs. Restart 4 equals the order
    // count, and index 3 names a fourth pattern or a third instrument that do not exist. The pop
    // leaves pattern 1 one cell short of 32 × 6, and 300 lies outside a signed 8-bit sample.
    XmModuleData m = SmallModule();
    c.spoil(m);
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_EQ(WriteXm(m, bytes, error), 0) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(bytes.empty()) << c.what;
  }
}

}  // namespace
}  // namespace
