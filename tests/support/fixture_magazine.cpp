/*
 * Writes the fixture magazine into data/ of a TempDir and packs such a folder back into pack
 * bytes. WriteFixtureMagazine builds every picture as one solid colour with BuildPicture, the
 * pointers as 8 x 8 squares with a border, five fonts of 224 glyphs, four page files whose links
 * are given in screen rows and moved up by ScreenLink, four tunes of one to four patterns, and an
 * 80 x 25 exit screen. FixturePack reads whatever data/ then holds, in sorted name order, into a
 * CPackWriter. FixtureLetterPixel names the font 1 pixel a page's letter shows, so tests can find
 * it on screen.
 */
#include "support/fixture_magazine.h"

#include <algorithm>
#include <string>
#include <vector>

#include "files/safe_read.h"
#include "lib/pack_writer.h"
#include "support/headless.h"
#include "support/page_writer.h"
#include "support/xm_maker.h"

namespace {

std::vector<uint8_t> Pointer(uint16_t colour) {
  // All 64 pixels start at 0, and only the inner 6 x 6 get the colour. Pixel (0,0) at index 0
  // stays 0, and (1,1) at index 9 is coloured, which leaves the one-pixel key-colour border.
  std::vector<uint16_t> pixels(64, 0);
  for (int y = 1; y < 7; ++y) {
    for (int x = 1; x < 7; ++x) pixels[size_t(y * 8 + x)] = colour;
  }
  return BuildPicture(8, 8, pixels);
}

std::vector<uint8_t> Text(char letter) {
  // The letter sits between the byte 0x02 and the line byte 0x0D, the three-byte text that every
  // fixture page in this file uses.
  return {0x02, uint8_t(letter), 0x0D};
}

// Links are stored with their rows 35 above the screen's.
FixtureLink ScreenLink(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t page,
                       std::string name) {
  // Only the rows move, so a link drawn at screen top 100 is stored with top 65. Columns and the
  // target stay as given.
  return {left, top - 35, right, bottom - 35, page, std::move(name)};
}

}  // namespace

// The glyph index is the character code minus 32, kept to a byte. 'A' (65) gives glyph 33, and a
// code below 32 wraps to 224 or more.
uint16_t FixtureLetterPixel(char letter) { return GlyphPixel(1, (uint8_t(letter) - 32) & 0xFF, 0, 0); }

void WriteFixtureMagazine(const TempDir& dir) {
  auto data = [](const char* name) { return std::filesystem::path("data") / name; };
  dir.Write(data("s_panel.btm"), BuildPicture(640, 480, FIXTURE_PANEL));
  dir.Write(data("s_strz_n.btm"), Pointer(FIXTURE_POINTER_BUTTON));
  dir.Write(data("s_strz_l.btm"), Pointer(FIXTURE_POINTER_LEFT));
  dir.Write(data("s_strz_r.btm"), Pointer(FIXTURE_POINTER_RIGHT));
  dir.Write(data("s_help.btm"), BuildPicture(40, 10, FIXTURE_HELP));
  dir.Write(data("s_msx.btm"), BuildPicture(40, 10, FIXTURE_MUSIC));
  dir.Write(data("s_menu.btm"), BuildPicture(40, 10, FIXTURE_MENU));
  dir.Write(data("s_back.btm"), BuildPicture(40, 10, FIXTURE_BACK));
  dir.Write(data("s_exit.btm"), BuildPicture(40, 10, FIXTURE_EXIT));
  dir.Write(data("s_cover.btm"), BuildPicture(640, 480, FIXTURE_COVER));
  dir.Write(data("s_endcov.btm"), BuildPicture(640, 480, FIXTURE_END_COVER));
  dir.Write(data("picture.btm"), BuildPicture(20, 20, FIXTURE_PICTURE));

  // 224 glyphs cover character codes 32 to 255 under the minus-32 mapping of FixtureLetterPixel,
  // and each font's tag f makes its pixels differ from the other fonts'.
  for (int f = 1; f <= 5; ++f) {
    std::string base = "font" + std::to_string(f);
    dir.Write(data((base + ".tdf").c_str()), BuildGlyphFile(f, 224));
    dir.Write(data((base + ".tds").c_str()), BuildWidthFile(FIXTURE_ADVANCE, 224));
  }

  // No page count is passed, so the header takes the three pages listed.
  dir.Write(data("mainmenu.tda"),
            BuildPageFile("Main menu",
                          {FixturePage(1, Text('A'), {},
                                       {ScreenLink(100, 100, 200, 120, 2, "help.tda"),
                                        ScreenLink(150, 110, 250, 130, 1, "music.tda"),
                                        ScreenLink(300, 200, 400, 220, 0, "music2.xm"),
                                        ScreenLink(130, 20, 170, 35, 1, "quorlin.tda")}),
                           FixturePage(2, Text('B')), FixturePage(3, Text('C'))}));
  dir.Write(data("help.tda"), BuildPageFile("Help", {FixturePage(1, Text('H')), FixturePage(2, Text('I'))}));
  dir.Write(data("music.tda"),
            BuildPageFile("Music", {FixturePage(1, Text('M'), {{"picture.btm", 600, 35 + 280, 0}},
                                                {ScreenLink(10, 100, 100, 120, 0, "silence")})}));
  dir.Write(data("quorlin.tda"), BuildPageFile("Editors", {FixturePage(1, Text('Q'))}));

  // Tune t has t patterns played once each, so each tune lasts longer than the one before
  // (XmSongSeconds grows with the order count).
  for (int t = 1; t <= 4; ++t) {
    XmMakerOptions options;
    options.patterns = t;
    dir.Write(data(("music" + std::to_string(t) + ".xm").c_str()), MakeXm(options));
  }

  // 4000 bytes are 2000 cells of (character, attribute), an 80 x 25 screen of spaces in attribute
  // 0x07. "Goodbye" then overwrites only the character bytes of the first seven cells.
  std::vector<uint8_t> screen(4000);
  for (size_t i = 0; i < 2000; ++i) {
    screen[i * 2] = ' ';
    screen[i * 2 + 1] = 0x07;
  }
  const std::string bye = "Goodbye";
  for (size_t i = 0; i < bye.size(); ++i) screen[i * 2] = uint8_t(bye[i]);
  dir.Write(data("end_txt.ans"), screen);
}

std::vector<uint8_t> FixturePack(const std::filesystem::path& data, const std::string& menu, const std::string& left) {
  std::vector<std::filesystem::path> files;
  // Sorting makes the pack's entry order independent of the order the directory lists its files
  // in.
  for (const auto& entry : std::filesystem::directory_iterator(data)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  CPackWriter writer;
  for (const std::filesystem::path& file : files) {
    const std::string name = file.filename().string();
    // The file named `left` is skipped entirely. An empty `left` matches no file, because every
    // file name is non-empty.
    if (name == left) continue;
    // With `menu` given, the entry keeps the name mainmenu.tda but takes its bytes from
    // data/`menu`. A `menu` file that lies in `data` is also packed under its own name.
    writer.Add(name, ReadFileBytes(name == "mainmenu.tda" && !menu.empty() ? data / menu : file));
  }
  return writer.Build();
}
