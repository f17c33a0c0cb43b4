/*
 * Checks the tune notation parser and compiler. One test parses a full sample and compares song
 * fields and single pattern cells, read as note, instrument, volume column, effect and parameter.
 * The other appends faulty text to a fixed four-line head and checks that BuildTune fails with a
 * "file:line: " prefix and a telling phrase. Notes use XM numbering, where C-4 is 49, so e4 is 53,
 * g4 56 and c5 61.
 */
#include <gtest/gtest.h>

#include "xm/tune_compiler.h"
#include "xm/tune_parser.h"

namespace {
namespace {

TEST(TuneParser, NotationBecomesCells) {
  const char* text = R"(title Notation   # a comment
speed 4
bpm 120
channels 4
rows 16

instrument lead
  synth saw
  envelope 0:0 2:64 10:40 sustain=10 30:0
instrument kick
  synth kick root=c5

riff up c4 e4/v40 g4/A02
riff beat kick . . . kick/v20

pattern one 8
  1 lead: up up+12 . off
  2: beat .*2 kick
  3 lead: c#4*2
  3: db4 ./E60
pattern two
  4 lead pan=64: c4 ./A01 d4/301

order one | two
  one
)";
  TuneSong song;
  std::string error;
  ASSERT_EQ(ParseTune(text, "notation.tune", song, error), 1) << error;
  EXPECT_EQ(song.title, "Notation");
  // The bar in the order line marks the restart. The orders are one, two, one, with restart at
  // index 1, the entry after the bar.
  EXPECT_EQ(song.orders, (std::vector<std::uint8_t>{0, 1, 0}));
  EXPECT_EQ(song.restart, 1);
  ASSERT_EQ(song.patterns.size(), 2u);
  EXPECT_EQ(song.patterns[0].rows, 8);
  EXPECT_EQ(song.patterns[1].rows, 16);
  // sustain=10 names the envelope point at tick 10, the third point, hence index 2.
  EXPECT_EQ(song.instruments[0].envelope.sustain, 2);

  const XmPattern& p = song.patterns[0];
  // Channels are written 1-based in the text and stored 0-based; 4 is the channel count, the
  // stride of a row.
  auto cell = [&](int row, int channel) { return p.At(row, channel - 1, 4); };
  // A riff, then the same riff an octave up; the line's instrument applies.
  EXPECT_EQ(cell(0, 1), (XmCell{49, 1, 0, 0, 0}));
  // /v40 becomes the XM volume column value 0x10 + 40, set volume 40.
  EXPECT_EQ(cell(1, 1), (XmCell{53, 1, 0x10 + 40, 0, 0}));
  EXPECT_EQ(cell(2, 1), (XmCell{56, 1, 0, 0xA, 0x02}));
  // The riff up fills rows 0 to 2, so up+12 starts at row 3 with c5; rows 4 and 5 hold e5 and g5.
  EXPECT_EQ(cell(3, 1), (XmCell{61, 1, 0, 0, 0}));
  EXPECT_EQ(cell(6, 1), XmCell{});
  EXPECT_EQ(cell(7, 1), (XmCell{XM_NOTE_OFF, 0, 0, 0, 0}));
  // Instrument words play that instrument at its root note.
  EXPECT_EQ(cell(0, 2), (XmCell{61, 2, 0, 0, 0}));
  EXPECT_EQ(cell(4, 2), (XmCell{61, 2, 0x10 + 20, 0, 0}));
  EXPECT_EQ(cell(6, 2), XmCell{});
  EXPECT_EQ(cell(7, 2), (XmCell{61, 2, 0, 0, 0}));
  // A second line for a channel continues it, keeping its instrument.
  EXPECT_EQ(cell(1, 3), (XmCell{50, 1, 0, 0, 0}));
  // c#4*2 fills rows 0 and 1, and the second line's db4, the same pitch 50, follows at row 2.
  EXPECT_EQ(cell(2, 3), (XmCell{50, 1, 0, 0, 0}));
  // A dot with an effect gives a cell with neither note nor instrument.
  EXPECT_EQ(cell(3, 3), (XmCell{0, 0, 0, 0xE, 0x60}));
  // A channel's pan goes with its notes; a glide's target takes no
  // instrument, so that the sounding note is not struck again.
  const XmPattern& two = song.patterns[1];
  // pan=64 becomes effect 8, set panning, with parameter 64 on the channel's note.
  EXPECT_EQ(two.At(0, 3, 4), (XmCell{49, 1, 0, 0x8, 64}));
  EXPECT_EQ(two.At(1, 3, 4), (XmCell{0, 0, 0, 0xA, 0x01}));
  // d4/301 is effect 3, a tone portamento toward note 51, and carries instrument 0.
  EXPECT_EQ(two.At(2, 3, 4), (XmCell{51, 0, 0, 0x3, 0x01}));
}

TEST(TuneParser, ReportsTheFileAndLineOfAFault) {
  const std::string head =
      "channels 4\n"      // 1
      "rows 16\n"         // 2
      "instrument lead\n" // 3
      "  synth saw\n";    // 4
  std::string heavy;
  for (int i = 1; i <= 80; ++i) {
    heavy += "instrument i" + std::to_string(i) + "\n  synth saw root=c0 rate=48000 voices=7 loop=4 cutoff=50 sweep=99 time=5\n";
  }
  heavy += "pattern a\n  1 lead: c4\norder a\n";
  struct Case {
    std::string body;  // starts at line 5
    int line;
    const char* says;
  };
  // 4294967421 is 2^32 + 125 and 2147483648 is 2^31: in 32 bits these wrap to an in-range bpm or a
  // negative count, and 1e400 overflows a double. Each must still be refused with its range.
  const Case cases[] = {
      {"tempo 6\n", 5, "unknown statement 'tempo'"},
      {"pattern a\n  1 lead: c4 h4\n", 6, "'h4' is not a note, an instrument or a riff"},
      {"pattern a\n  1 bass: c4\n", 6, "unknown instrument 'bass'"},
      {"pattern a\n  1 lead: c4*8\n  1: d4*9\n", 7, "runs past the pattern's 16 rows"},
      {"pattern a\n  2: c4\n", 6, "plays a note but has no instrument"},
      {"pattern a\n  9 lead: c4\n", 6, "the channel wants a whole number from 1 to 4"},
      {"pattern a\n  1 lead: c4/v80\n", 6, "a volume wants a whole number from 0 to 64"},
      {"bpm 4294967421\n", 5, "bpm wants a whole number from 32 to 255, not '4294967421'"},
      {"pattern a\n  1 lead: c4*2147483648\n", 6, "a repeat count wants a whole number from 1 to 256"},
      {"instrument pad\n  synth saw rate=1e400\n", 6, "'rate' wants a number from 4000 to 48000"},
      {"pattern a\n  1 lead: c4/Z01\n", 6, "is neither a volume"},
      {"instrument pad\n  synth saw cutof=100\n", 6, "'cutof' is not a parameter of saw"},
      {"instrument pad\n  synth fm ratio=1.5\n", 6, "whole numbers"},
      {"instrument pad\n  volume 10\n", 5, "instrument 'pad' has no synth line"},
      {"instrument pad\n  synth sine\n  envelope 0:0 10:64 5:0\n", 7, "ticks must increase"},
      {"riff a1 c4\n", 5, "reads as a note"},
      {"riff x y\n", 5, "'y' is not a note, an instrument or a riff"},
      {"pattern a\n  1 lead: c4\norder a b\n", 7, "unknown pattern 'b'"},
      {"pattern a\n  1 lead: c4\norder a |\n", 7, "a pattern must follow it"},
      {"pattern a\n  1 lead: c4\n", 6, "no order list"},
      // Words of the text are shown escaped: the message stays one line.
      {"tempo\x1B[2J 6\n", 5, "unknown statement 'tempo\\x1B[2J'"},
      {"instrument pad\n  synth saw cutoff=\xFF\n", 6, "not '\\xFF'"},
      // Samples past what the reader takes for one module, refused before
      // any is made: 80 of the longest, about 860 KB each.
      {heavy, 159, "with instrument 'i78' the samples come to more than 64 MiB"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_EQ(BuildTune(head + c.body, "bad.tune", bytes, error), 0) << c.body;
    // rfind from position 0 matches only at the very start, so the error must open with the file
    // name and line.
    EXPECT_EQ(error.rfind("bad.tune:" + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace
