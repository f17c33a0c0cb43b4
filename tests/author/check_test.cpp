// The magazine check over a broken fixture: each kind of fault is found and
// named with its file and page; a sound magazine passes.
#include <gtest/gtest.h>

#include <cstring>

#include "author/check.h"
#include "author/tda.h"
#include "support/headless.h"
#include "support/page_writer.h"

namespace {

// Builds the smallest header the check accepts. The id text starts at byte 0 and 0x1A sits at byte
// 37. The version goes little-endian into bytes 58 and 59, so the default 0x0104 becomes 0x04 then
// 0x01. Byte 72 holds only the low byte of the instrument count.
std::vector<uint8_t> Module(uint16_t version = 0x0104, uint16_t instruments = 1) {
  std::vector<uint8_t> m(80, 0);
  std::string id = "Extended Module: ";
  std::copy(id.begin(), id.end(), m.begin());
  m[37] = 0x1A;
  m[58] = uint8_t(version);
  m[59] = uint8_t(version >> 8);
  m[72] = uint8_t(instruments);
  return m;
}

// Copies the characters as raw bytes with no terminator, so control bytes such as \x02 and \r
// reach the page file unchanged.
std::vector<uint8_t> Text(std::string_view s) { return {s.begin(), s.end()}; }

// A magazine whose every required resource is sound, in data/.
void WriteSound(const TempDir& dir) {
  // The screen pictures the check requires, all the same 4 x 4 image; deleting one of them gives a
  // finding that says the reader asks for it by name.
  for (const char* name : {"s_panel.btm", "s_strz_n.btm", "s_strz_l.btm", "s_strz_r.btm", "s_help.btm",
                           "s_msx.btm", "s_menu.btm", "s_back.btm", "s_exit.btm", "s_cover.btm", "s_endcov.btm"}) {
    dir.Write(std::string("data/") + name, BuildPicture(4, 4, 0x1234));
  }
  // Fonts 1 to 5, each with a glyph file and a width file of 224 entries; with one width file gone
  // the check does not measure text.
  for (int f = 1; f <= 5; ++f) {
    dir.Write("data/font" + std::to_string(f) + ".tdf", BuildGlyphFile(f, 224));
    dir.Write("data/font" + std::to_string(f) + ".tds", BuildWidthFile(8, 224));
  }
  // music1 to music4 exist, so the menu's link to music2.xm finds its file.
  for (int i = 1; i <= 4; ++i) dir.Write("data/music" + std::to_string(i) + ".xm", Module());
  // 4000 bytes passes; the fault test writes 3999 and expects that size reported.
  dir.Write("data/end_txt.ans", std::vector<uint8_t>(4000, 7));
  // One-page files with a short text, so every other page file the check opens reads without a
  // finding.
  for (const char* name : {"help.tda", "music.tda", "quorlin.tda"}) {
    dir.Write(std::string("data/") + name, BuildPageFile("Fine", {{1, Text("\x02ok")}}));
  }
  // The menu links to page 1 of help.tda, to music2.xm with page 0, and to "silence" with page 0.
  // The clean run shows that "silence" is not reported as a missing file. Its picture is one of
  // the required ones.
  dir.Write("data/mainmenu.tda",
            BuildPageFile("Menu", {{1, Text("\x02Hello"), {{"s_menu.btm", 10, 40, 1}},
                                    {{10, 10, 50, 30, 1, "help.tda"}, {60, 10, 90, 30, 0, "music2.xm"},
                                     {100, 10, 150, 30, 0, "silence"}}}}));
}

// Fails the test when CheckMagazine returns false and shows its error, but still returns whatever
// findings were collected, one formatted line each.
std::vector<std::string> Findings(const std::filesystem::path& path) {
  CheckReport report;
  std::string error;
  EXPECT_TRUE(CheckMagazine(path, report, error)) << error;
  std::vector<std::string> lines;
  for (const CheckFinding& f : report.findings) lines.push_back(FormatFinding(f));
  return lines;
}

// A substring match, so an expectation names only the part of a finding that matters, such as the
// file and the phrase.
bool Has(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(Check, ASoundMagazinePasses) {
  TempDir dir;
  WriteSound(dir);
  std::vector<std::string> found = Findings(dir.Path());
  // The message after << is built only when the expectation fails, so front() is read only from a
  // non-empty list.
  EXPECT_TRUE(found.empty()) << found.front();
  // A plain folder of resources reads the same.
  EXPECT_TRUE(Findings(dir.Path() / "data").empty());
}

TEST(Check, FindsEachKindOfFault) {
  TempDir dir;
  WriteSound(dir);
  // Two required files removed: one picture and one width file.
  std::filesystem::remove(dir.Path() / "data/s_help.btm");
  std::filesystem::remove(dir.Path() / "data/font3.tds");
  // A whole header that fails only its version test.
  dir.Write("data/music2.xm", Module(0x0103));
  // 24 bytes that start with the right id, far fewer than the 80 bytes Module builds.
  dir.Write("data/music3.xm", Text("Extended Module: but cut"));
  dir.Write("data/end_txt.ans", std::vector<uint8_t>(3999, 7));
  // Not a required file; its 100-pixel width placed at column 600 on page 1 is what gives the
  // reaches-past finding.
  dir.Write("data/wide.btm", BuildPicture(100, 10, 0x1111));
  std::string lines26;
  // Twenty-six lines ended by \r; the check reports the first line past the 24 a page shows.
  for (int i = 0; i < 26; ++i) lines26 += "x\r";
  // Page 1 holds one fault of each page kind: a missing picture, an oversize placement, a link to
  // page 7 of this two-page file, a link to a missing file, and a missing module. Page 2's line of
  // 80 glyphs is the over-wide text.
  dir.Write("data/help.tda",
            BuildPageFile("Help",
                          {{1, Text("\x02" + lines26), {{"gone.btm", 0, 35, 0}, {"wide.btm", 600, 35, 0}},
                            {{1, 1, 9, 9, 7, "help.tda"}, {1, 1, 9, 9, 1, "lost.tda"}, {1, 1, 9, 9, 0, "none.xm"}}},
                           {2, Text("\x02" + std::string(80, 'w'))}}));
  std::vector<std::string> found = Findings(dir.Path());
  for (const char* expected : {
           "s_help.btm: missing: the reader asks for it by name",
           "font3.tds: missing",
           "music2.xm: is of XM version 0103",
           "music3.xm: is too short for an XM module",
           "end_txt.ans: has 3999 bytes",
           "help.tda: page 1: the picture gone.btm is missing",
           "help.tda: page 1: the picture wide.btm (100 x 10) at column 600, row 0 reaches past the page",
           "help.tda: page 1: a link leads to page 7 of help.tda, which has 2 pages",
           "help.tda: page 1: a link leads to lost.tda, which is missing",
           "help.tda: page 1: the module none.xm is missing",
       }) {
    EXPECT_TRUE(Has(found, expected)) << expected;
  }
  // With font 3 gone the text is not measured; measured again with it back.
  dir.Write("data/font3.tds", BuildWidthFile(8, 224));
  // A second run, now that every width file exists, adds the text-length findings the first run
  // could not make.
  found = Findings(dir.Path());
  EXPECT_TRUE(Has(found, "help.tda: page 1: text runs onto line 25; a page shows 24"));
  EXPECT_TRUE(Has(found, "help.tda: page 2: text on line 1 reaches column 649; the page ends at 639"));
}

TEST(Check, ADamagedPageFileIsReportedNotTrusted) {
  TempDir dir;
  WriteSound(dir);
  std::vector<uint8_t> page = BuildPageFile("Cut", {{1, Text("\x02text")}, {2, Text("more")}});
  page.resize(page.size() - 1);  // the last text loses its end mark
  dir.Write("data/quorlin.tda", page);
  // Forty zero bytes, reported as too short rather than read as a page file.
  dir.Write("data/music.tda", std::vector<uint8_t>(40, 0));
  std::vector<std::string> found = Findings(dir.Path());
  // On failure the number of findings is shown.
  EXPECT_TRUE(Has(found, "quorlin.tda: page 2: its text has no end mark")) << found.size();
  EXPECT_TRUE(Has(found, "music.tda: too short for a page file"));
}

TEST(Check, AModuleHeaderIsTestedAsTheLoaderTestsIt) {
  // Each later case changes one thing in this passing header: the version, the instrument count,
  // the byte at 37 or the first id character.
  EXPECT_EQ(ModuleProblem(Module()), "");
  EXPECT_NE(ModuleProblem(Module(0x0103)), "");
  EXPECT_NE(ModuleProblem(Module(0x0104, 0)), "");
  std::vector<uint8_t> m = Module();
  m[37] = 0;
  EXPECT_NE(ModuleProblem(m), "");
  m = Module();
  m[0] = 'e';
  EXPECT_NE(ModuleProblem(m), "");
}

}  // namespace

namespace {

// Every cut and a spread of single-byte changes of a sound page file, read
// as the check reads it: a defined outcome each time, never a read past the
// bytes (run under AddressSanitizer).
TEST(Check, DamagedPageFilesAreReadWithinTheirBytes) {
  // Two pages that exercise each part the reader handles: control bytes and a break in the text,
  // plus a picture and a link on page 1. Page 2 has a link with page 0.
  std::vector<uint8_t> good = BuildPageFile(
      "Title", {{1, Text("\x02one\rtwo\x09\x01\x02\x03\x04x"), {{"p.btm", 1, 40, 1}}, {{1, 2, 3, 4, 2, "a.tda"}}},
                {2, Text("\x07z"), {}, {{5, 6, 7, 8, 0, "silence"}}}});
  CFontSet fonts;
  // Widths of 7 for fonts 1 to 5, so placement has a width table for any font the text may select.
  for (int f = 1; f <= 5; ++f) fonts.SetWidths(f, BuildWidthFile(7, 100));
  // Returns how many problems ReadTda reported. It also places the text of every page that was
  // read, so damaged text reaches the measuring code too.
  auto read = [&](const std::vector<uint8_t>& bytes) {
    TdaFile file;
    std::vector<std::string> problems;
    ReadTda(bytes, file, problems);
    for (const TdaPage& page : file.pages) PlaceText(page.text, fonts);
    return problems.size();
  };
  // The intact file must read without a single problem, so that any problem in the cut cases below
  // comes from the cut.
  EXPECT_EQ(read(good), 0u);
  // Every strict prefix, from the empty one up, must be noticed as damaged: no cut point leaves a
  // file that reads clean.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
    EXPECT_GT(read(bytes), 0u) << cut;
  }
  // Each byte is set to 0x00, 0x7F and 0xFF in turn. The count is not checked, only that reading
  // finishes within the bytes.
  for (size_t at = 0; at < good.size(); ++at) {
    for (uint8_t value : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0xFF)}) {
      std::vector<uint8_t> bytes = good;
      bytes[at] = value;
      read(bytes);
    }
  }
}

TEST(Check, ACutPackIsReportedAsTheReaderWouldReadIt) {
  TempDir dir;
  WriteSound(dir);
  // A pack of the sound magazine, cut in the middle: the reader's store
  // refuses it or reads the names it still holds whole; the rest is missing.
  std::vector<uint8_t> pack = {2, 0, 0, 0};
  // Appends a 24-byte directory record: the name from byte 0 with zero padding, then the size as
  // two little-endian bytes at 16 and 17, with all higher bits dropped.
  auto entry = [&](const char* name, size_t size) {
    std::vector<uint8_t> e(24, 0);
    std::copy(name, name + std::strlen(name), e.begin());
    e[16] = uint8_t(size);
    e[17] = uint8_t(size >> 8);
    pack.insert(pack.end(), e.begin(), e.end());
  };
  // Both records declare a whole picture, but only the first gets all its bytes; the second gets
  // 10.
  std::vector<uint8_t> picture = BuildPicture(4, 4, 0x1234);
  entry("s_panel.btm", picture.size());
  entry("s_help.btm", picture.size());
  pack.insert(pack.end(), picture.begin(), picture.end());
  pack.insert(pack.end(), picture.begin(), picture.begin() + 10);
  dir.Write("vetra2.dat", pack);
  // With data/s_help.btm also gone, no copy of it exists anywhere, so the cut entry must be
  // reported missing.
  std::filesystem::remove(dir.Path() / "data/s_help.btm");
  std::vector<std::string> found = Findings(dir.Path() / "vetra2.dat");
  EXPECT_TRUE(Has(found, "s_help.btm: missing"));
  // The first entry is whole, so no finding names it.
  EXPECT_FALSE(Has(found, "s_panel.btm"));
}

}  // namespace
