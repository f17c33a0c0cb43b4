// Writes the seed corpus of the fuzz targets: a few small inputs each, valid
// ones and typical damage, made with the test fixtures' builders; for the
// sources an author writes, the sample magazine's own (its pages, manifest,
// tunes and exit screen, copied from mag/ as "mag-<name>") and a small
// hand-made one that uses every construct.
//   make_seeds <folder>   writes <folder>/<target>/<seed>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/pack_format.h"
#include "files/safe_read.h"
#include "soundkit/remembered.h"
#include "fuzz_support.h"
#include "lib/pack_writer.h"
#include "support/page_writer.h"
#include "support/sample_bytes.h"
#include "support/xm_maker.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The corpus folder from the command line; main sets it before any seed is written, and every seed
// path is built under it.
fs::path root;

// Creates <root>/<target> on a target's first seed and truncates an existing file of the same
// name, so running again replaces the seeds rather than adding to them.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(root / target);
  std::ofstream f(root / target / name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The string's bytes without a terminating NUL.
Bytes Text(std::string_view s) { return {s.begin(), s.end()}; }

// Keeps at most `keep` bytes; a `keep` at or past the size leaves the bytes whole.
Bytes Cut(Bytes bytes, size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

// Appends v lowest byte first. The unsigned cast makes the shifts fill with zeros: -5 gives FB FF
// FF FF, and 0x7FFFFFFF gives FF FF FF 7F.
void Le32(Bytes& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// One pack built by the writer, whole and with its last 20 bytes dropped, then hand-encoded
// records and a bare count.
void PackSeeds() {
  CPackWriter writer;
  writer.Add("page.tda", TextBytes(300, 1));
  writer.Add("font1.tds", Bytes(64, 6));
  writer.AddPlain("plain.txt", Text("stored as it is"));
  writer.Add("twelve_chars", NoiseBytes(40, 2));
  Bytes sound = writer.Build();
  Seed("pack", "sound", sound);
  Seed("pack", "cut-in-a-block", Cut(sound, sound.size() - 20));

  // Damage that the directory can hold: sizes that lie, a packed block that
  // is no LZO1X stream, a block past the file's end, names without NUL or
  // reaching out of the folder.
  Bytes packed = CompressLzo1x999(TextBytes(200, 3));
  std::vector<PackRecord> records = {
      {"big.txt", PACK_COMPRESSED, 5000, int32_t(packed.size()), packed},
      {"small.txt", PACK_COMPRESSED, 20, int32_t(packed.size()), packed},
      {"noise.bin", PACK_COMPRESSED, 64, 16, NoiseBytes(16, 4)},
      {"negative", 0, -5, 0, {}},
      {"../outside", 0, 4, 0, Text("away")},
      {"exactly12chr", 0, 3, 0, Text("abc")},
      {"past.end", 0, 9999, 0, Text("short")},
  };
  Seed("pack", "damaged-entries", EncodePack(records));

  // The first field is INT32_MAX, followed by 36 zero bytes, for 40 bytes in all.
  Bytes hugeCount;
  Le32(hugeCount, 0x7FFFFFFF);
  hugeCount.resize(40, 0);
  Seed("pack", "huge-count", hugeCount);
}

// A page file that uses every part of the format: pages out of order, each
// text code, pictures keyed and opaque, links to pages of both files and to
// music.
Bytes FullPageFile(const std::string& title, const std::string& other) {
  std::vector<FixtureLink> links = {{10, 40, 100, 60, 2, "a.tda"},
                                    {10, 70, 100, 90, 1, other},
                                    {200, 40, 300, 60, 0, "tune.xm"},
                                    {200, 70, 300, 90, 3, "b.tda"}};
  std::vector<FixturePicture> pictures = {{"pic.btm", 20, 60, 1}, {"pic.btm", 620, 340, 0}, {"pic.btm", -10, 20, 1}};
  // Letters mixed with the control bytes 0x01 to 0x07, 0x09, 0x0D and 0x1F, plus two bytes above
  // 0x7F.
  Bytes text = {'T', 'i', 't', 'l', 'e', 0x0D, 0x03, 'b', 'o', 'd', 'y', 0x04, 'x', 0x05, 0x06, 'y', 0x07, 'z',
                0x09, 1,   2,   3,   4,   0x02, 0x0D, 0x0D, 0x01, 0x1F, 0x80, 0xFE};
  // Pages are listed as 2, 1, 3. Page 1 holds all the links and the three pictures, one of them at
  // x -10 and one at 620, 340.
  return BuildPageFile(title, {{2, {'s', 'e', 'c', 'o', 'n', 'd'}, {}, {links[0]}},
                               {1, text, pictures, links},
                               {3, Bytes(80, 'w'), {{"pic.btm", 0, 35, 0}}, {}}});
}

// Each page input is a four-byte header: two bytes, then `steps` low byte first, then the files
// joined by the cut marker. The walk 0b1010'1101'0010'1111 is 0xAD2F, written as 2F AD.
Bytes PageInput(uint8_t first, uint8_t second, uint16_t steps, const std::vector<Bytes>& files) {
  Bytes out = {first, second, uint8_t(steps), uint8_t(steps >> 8)};
  Bytes rest = JoinSections(files);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

void PageSeeds() {
  Bytes a = FullPageFile("The first file", "b.tda");
  Bytes b = FullPageFile("The second", "a.tda");
  // Steps: follow, follow, back, next, previous, follow, back, back.
  const uint16_t walk = 0b1010'1101'0010'1111;
  Seed("page", "two-files", PageInput(1, 2, walk, {a, b}));
  // 0b0000'0000'0100'1000 is 0x0048, written as 48 00.
  Seed("page", "one-file", PageInput(2, 0, 0b0000'0000'0100'1000, {a}));
  // The first file is cut to half its size and the second to its first 90 bytes.
  Seed("page", "cut-file", PageInput(1, 1, walk, {Cut(a, a.size() / 2), Cut(b, 90)}));
  Seed("page", "own-picture-and-font",
       PageInput(1, 3, walk, {a, b, BuildPicture(3, 2, {0, 1, 2, 3, 4, 0}), BuildGlyphFile(7, 3),
                              BuildWidthFile(12, 3)}));
  // Five empty sections join to just four cut markers and nothing else.
  Seed("page", "empty-pieces", PageInput(1, 1, walk, {Bytes{}, Bytes{}, Bytes{}, Bytes{}, Bytes{}}));
}

void FontSeeds() {
  auto input = [](uint8_t w, uint8_t h, int16_t x, int16_t y, const std::vector<Bytes>& files) {
    // Width and height take one byte each; x and y are 16-bit signed, low byte first, so x = -4 is
    // written as FC FF.
    Bytes out = {w, h, uint8_t(x), uint8_t(uint16_t(x) >> 8), uint8_t(y), uint8_t(uint16_t(y) >> 8)};
    Bytes rest = JoinSections(files);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  };
  Bytes glyphs = BuildGlyphFile(1, 4);
  Bytes widths = BuildWidthFile(7, 4, {{1, 0}, {3, 255}});
  Seed("font", "four-glyphs", input(20, 14, 5, 3, {glyphs, widths, Text(" !\"#  !")}));
  Seed("font", "codes-past-the-font", input(9, 12, -4, 6, {glyphs, widths, Bytes{0x00, 0x1F, 0x24, 0xFF, 0x20}}));
  // Keeps 787 bytes (3 * 260 + 7) of the glyph file, with a two-byte width section, and places a
  // 200 x 40 cell at 195, 35.
  Seed("font", "cut-cell", input(200, 40, 195, 35, {Cut(glyphs, 3 * 260 + 7), Bytes(2, 9), Text("!\"#")}));
  Seed("font", "no-widths", input(1, 1, 0, 0, {glyphs, Bytes{}, Text("  ")}));
}

void PictureSeeds() {
  // Each placement is 9 bytes (x and y as little-endian 32-bit, then one byte), so with three
  // placements the picture always starts at byte 27.
  auto input = [](std::vector<std::array<int32_t, 3>> placements, const Bytes& picture) {
    Bytes out;
    for (auto [x, y, t] : placements) {
      Le32(out, x);
      Le32(out, y);
      out.push_back(uint8_t(t));
    }
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
  };
  std::vector<uint16_t> pixels(8 * 6);
  // Every fifth pixel (0, 5, 10, ...) is 0, the fixtures' key colour; the rest are 0x0841 * i cut
  // to 16 bits, e.g. 0x0841 for i = 1 and 0x1082 for i = 2.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 5 == 0 ? 0 : uint16_t(0x0841 * i);
  Bytes small = BuildPicture(8, 6, pixels);
  Seed("picture", "in-page", input({{10, 50, 1}, {100, 100, 0}, {630, 350, 1}}, small));
  Seed("picture", "across-edges", input({{-4, 32, 0}, {636, 352, 1}, {-8, 29, 1}}, small));
  Seed("picture", "far-away", input({{INT32_MIN, INT32_MAX, 1}, {70000, -70000, 0}, {0, INT32_MIN, 1}}, small));
  // 57 bytes are kept: a 4-byte header, three rows of eight 2-byte pixels, and 5 bytes of the
  // fourth row.
  Seed("picture", "rows-missing", input({{0, 35, 1}, {5, 40, 0}, {300, 200, 1}}, Cut(BuildPicture(8, 60, 0x1234), 4 + 2 * 8 * 3 + 5)));
  // 1404 bytes are kept, the header and 700 of the single row's 2000 pixels.
  Seed("picture", "wide-and-short", input({{-1000, 35, 0}, {0, 36, 1}, {20, 60, 0}}, Cut(BuildPicture(2000, 1, 0x4321), 4 + 2 * 700)));
  Seed("picture", "header-only", input({{0, 35, 0}, {1, 36, 1}, {2, 37, 0}}, Bytes{0, 0, 9, 0, 1}));
}

// Uses a two-channel, two-pattern, eight-row module as the base; the other seeds change its
// options or cut its bytes.
void XmSeeds() {
  XmMakerOptions small;
  small.channels = 2;
  small.patterns = 2;
  small.rows = 8;
  Bytes tune = MakeXm(small);
  Seed("xm", "small", tune);
  XmMakerOptions odd = small;
  // Orders {1, 0, 1} with restart 2 point back at the last order, while tempo 1 and bpm 255 sit at
  // the ends of their ranges.
  odd.orders = {1, 0, 1};
  odd.restart = 2;
  odd.tempo = 1;
  odd.bpm = 255;
  odd.channels = 5;
  Seed("xm", "orders-and-restart", MakeXm(odd));
  // XM stores sample data last, so dropping the final 30 bytes cuts into the last sample.
  Seed("xm", "cut-sample", Cut(tune, tune.size() - 30));
  // 336 bytes are the 60-byte XM preamble plus a 276-byte header, so only 20 bytes of the first
  // pattern remain.
  Seed("xm", "cut-patterns", Cut(tune, 336 + 20));
  XmMakerOptions old = small;
  // A version field below the usual 0x0104, cut to 400 bytes.
  old.version = 0x0103;
  Seed("xm", "old-version", Cut(MakeXm(old), 400));
  Bytes noInstruments = Cut(tune, 400);
  // In the XM header, offset 72 holds the 16-bit instrument count; zeroing both bytes leaves the
  // module with no instruments.
  noInstruments[72] = 0;
  noInstruments[73] = 0;
  Seed("xm", "no-instruments", noInstruments);
}

// The sample magazine's sources: `files` of mag/ (or every file of a folder
// of it with the extension given) as seeds of `target`.
void SampleSeeds(const std::string& target, const std::string& folder, const std::string& extension) {
  // When `folder` names a file, that file alone is the seed and `extension` is unused. Otherwise
  // each entry of the folder with that exact extension is taken. A missing folder makes
  // directory_iterator throw, which ends the run.
  const fs::path from = fs::path(VETRA_SAMPLE_MAGAZINE) / folder;
  std::vector<fs::path> files;
  if (fs::is_regular_file(from)) files.push_back(from);
  else {
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
      if (e.path().extension() == extension) files.push_back(e.path());
    }
  }
  // Seeds are named after the source file, e.g. pages/menu.txt becomes "mag-menu.txt".
  for (const fs::path& f : files) Seed(target, "mag-" + f.filename().string(), ReadFileBytes(f));
}

void MarkupSeeds() {
  SampleSeeds("markup", "pages", ".txt");
  Seed("markup", "every-construct", Text(
      "% A comment.\n"
      "@title Every construct\n"
      "@style note 5\n"
      "@heading A *heading* and {code code}\n"
      "@subhead A subhead\n"
      "Text with *accent*, `code *not accent*`, {note a style}, [a link](#2), [the other\n"
      "file](other.tda#3), [a tune](music2.xm) and [silence](silence); \\* \\[ \\] \\{ \\} \\` \\\\.\xC2\xA0"
      "Caf\xC3\xA9 \xC2\xBD \xC2\xA9.\\\n"
      "After a break.\n"
      "\n"
      "- a list item that runs on long enough to be wrapped onto a second line of the page\n"
      "1. a numbered item\n"
      "@tabs 60 200\n"
      "key\tmeaning\tmore\n"
      "@margin 20 40\n"
      "@align center\n"
      "Centred between margins.\n"
      "@align left\n"
      "@margin\n"
      "@space 2\n"
      "@picture pic.btm 10 line 20 transparent\n"
      "@page second\n"
      "@figure pic.btm\n"
      "@code\n"
      "  code\tas it stands *\n"
      "@end\n"
      "[back](#second) [first](#1)\n"));
  // Holds one faulty line of each kind: a title without text, tab stops that go down, a negative
  // margin, a picture at x 600, unclosed emphasis and link, and @code without @end.
  Seed("markup", "faults", Text("@title\n@tabs 50 40\n@margin -1\n@picture pic.btm 600 0\n*open [link\n@code\n"));
}

void MarkdownSeeds() {
  SampleSeeds("markdown", "style.md", "");
  Seed("markdown", "every-construct", Text(
      "# The title\n"
      "\n"
      "## A centred heading\n"
      "\n"
      "### A subhead\n"
      "\n"
      "A paragraph with *emphasis*, **strong**, `code`, a [link](story.md#3), [a page](#2),\n"
      "[a file](other.tda), [a tune](music2.xm), [silence](silence) and \xe2\x80\x9cquotes\xe2\x80\x9d \xe2\x80\x94 "
      "&amp; &#233; \xe2\x80\xa6 \xe2\x84\xa2.  \n"
      "A hard break.\n"
      "\n"
      "- an item\n"
      "  - a nested item\n"
      "1. a numbered item\n"
      "\n"
      "> a quote\n"
      "> > in a quote\n"
      "\n"
      "```\n"
      "fenced\tcode\n"
      "```\n"
      "\n"
      "    indented code\n"
      "\n"
      "![a picture](pic.btm)\n"
      "\n"
      "---\n"
      "\n"
      "The second page.\n"));
}

void ManifestSeeds() {
  SampleSeeds("manifest", "manifest.txt", "");
  Seed("manifest", "every-entry", Text(
      "codepage cp437\n"
      "pack issue2.dat\n"
      "font 1 body family=DejaVu Sans style=Book size=11 ink=#212431 paper=#F7EFDE  # a comment\n"
      "font 2 heading Bold.ttf size=12 bold hinting=none spacing=1 baseline=10 width=9\n"
      "font 3 link cells.png cells=1 threshold=128 background=#000000\n"
      "font 4 code Mono.ttf\n"
      "font 5 accent Oblique.otf\n"
      "picture s_panel.btm pictures/panel.png key=#FF00FF matte=#000000 nodither\n"
      "page mainmenu.tda pages/menu.txt\n"
      "page story.tda pages/story.md\n"
      "tune music1.xm music/one.tune\n"
      "module music2.xm music/two.xm\n"
      "screen end_txt.ans screens/end.ans ansi attribute=1F\n"
      "file notes.txt extra/notes.txt\n"));
}

void TuneSeeds() {
  SampleSeeds("tune", "music", ".tune");
  Seed("tune", "every-construct", Text(
      "title \"Every construct\"\n"
      "speed 4\n"
      "bpm 140\n"
      "channels 4\n"
      "rows 32\n"
      "instrument lead\n"
      "  synth pulse width=0.3 pwm=0.2 loop=0.1 cutoff=3000 sweep=6000 time=0.05 rate=8000 bits=8\n"
      "  volume 40\n"
      "  pan 100\n"
      "  fadeout 200\n"
      "  envelope 0:0 4:64 sustain=4 10:32 loop=4-10 20:0\n"
      "  vibrato square depth=3 rate=10 sweep=20\n"
      "instrument org\n"
      "  synth organ partials=1,-0.5,0.25 root=c5 rate=8000 cycles=2\n"
      "instrument bell\n"
      "  synth fm carrier=2 ratio=3.5 cycles=2 index=1 peak=3 time=0.05 rate=8000\n"
      "instrument kick\n"
      "  synth kick length=0.05 start=200 end=50 fall=0.02 click=0.5 drive=2 rate=8000\n"
      "instrument snare\n"
      "  synth snare length=0.05 tone=180 noise=0.6 color=2500 rate=8000\n"
      "instrument hat\n"
      "  synth hat length=0.03 metal=0.5 highpass=6000 rate=8000\n"
      "instrument wind\n"
      "  synth noise length=0.05 attack=0.01 decay=0.02 cutoff=2000 highpass=300 rate=8000\n"
      "instrument bass\n"
      "  synth bass voices=2 loop=0.05 rate=4000\n"
      "riff beat kick . hat . snare . hat hat\n"
      "riff line c4 e4/v40 g4/A04 off\n"
      "  c#4 db4 b-3 ./F06\n"
      "pattern one\n"
      "  1 lead pan=60: line line+2 line-1*2\n"
      "  2: beat*2\n"
      "  3 org: c5*4 ./301 e5/301 . off\n"
      "  4 bell: g5 ./v20 bass wind\n"
      "pattern two 8\n"
      "  1 bass: c2 . c2 ./B00\n"
      "order one\n"
      "  | two one\n"));
}

void ScreenSeeds() {
  SampleSeeds("screen", "screens", ".txt");
  Seed("screen", "markup", Text(
      "{1F}Blue {fg=yellow bg=red blink}and{noblink reset} {{braces}\n"
      "\t{fg=lightcyan}\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x96\x88 \xc3\xa9 {bg=7 fg=0}grey\n"));
  Seed("screen", "ansi", Text(
      "\x1b[0;1;33;44mYellow on blue\x1b[0m\r\n\x1b[5;31mblink\x1b[25m \x1b[7mreverse\x1b[27m\n"
      "\x1b[2J\x1b[10;20H\xdb\xdb\x1b[s\x1b[3A\x1b[5C\xb0\x1b[u\x1b[2D\x1b[K\x1b[1K\x1b[2K\x1b[0J\x1b[1J"
      "\x1b[38;5;200m\x1b[48;2;1;2;3m\x1b[92m\x1b[104m\x1b[?25l\x1b[39;49m\x1b[22m\ttab\x1a" "SAUCE00"));
}

// The remembered setup is written twice: once as the defaults under the device name "default", and
// once with every field changed under a name that holds ':', '=' and spaces.
void SoundConfSeeds() {
  ImsSettings settings;
  ImsFillDefaults(settings);
  Seed("soundconf", "defaults", Text(FormatRememberedSetup(settings, "default")));
  settings.rate = 22050;
  settings.sixteenBit = 0;
  settings.stereo = 0;
  settings.amplify = 800;
  settings.panning = -200;
  Seed("soundconf", "changed", Text(FormatRememberedSetup(settings, "HDA Intel PCH: ALC=887 Analog")));
}

}  // namespace

// Needs exactly one argument, or it prints the usage and returns 2. The targets' seeds are then
// written in a fixed order, and a filesystem error thrown on the way ends the program.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
    return 2;
  }
  root = argv[1];
  PackSeeds();
  PageSeeds();
  FontSeeds();
  PictureSeeds();
  XmSeeds();
  MarkupSeeds();
  MarkdownSeeds();
  ManifestSeeds();
  TuneSeeds();
  ScreenSeeds();
  SoundConfSeeds();
  return 0;
}
