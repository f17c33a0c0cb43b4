#include "support/damaged_magazine.h"

#include <string>
#include <vector>

#include "support/fixture_magazine.h"
#include "support/headless.h"
#include "support/page_writer.h"
#include "support/sample_bytes.h"
#include "support/xm_maker.h"

namespace {

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

FixtureLink ScreenLink(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t page,
                       std::string name) {
  return {left, top - 35, right, bottom - 35, page, std::move(name)};
}

}  // namespace

void WriteDamagedMagazine(const TempDir& dir) {
  WriteFixtureMagazine(dir);
  auto data = [](const char* name) { return std::filesystem::path("data") / name; };

  // Pictures: no header at all, a header that promises rows the file lacks,
  // width 0, a full-screen header over a few pixels.
  dir.Write(data("s_strz_l.btm"), std::vector<uint8_t>{8, 0});
  dir.Write(data("s_help.btm"), Cut(BuildPicture(40, 10, FIXTURE_HELP), 4 + 80 * 3 + 1));
  dir.Write(data("s_menu.btm"), BuildPicture(0, 10, std::vector<uint16_t>{}));
  dir.Write(data("s_cover.btm"), Cut(BuildPicture(640, 480, FIXTURE_COVER), 100));
  dir.Write(data("s_endcov.btm"), std::vector<uint8_t>{0xFF, 0xFF, 0xFF});
  dir.Write(data("picture.btm"), BuildPicture(65535, 1, std::vector<uint16_t>(65535, 0x0F0F)));

  // Fonts: font 2 holds two glyphs, font 3 one width.
  dir.Write(data("font2.tdf"), BuildGlyphFile(2, 2));
  dir.Write(data("font3.tds"), std::vector<uint8_t>{6});

  // Page files.
  dir.Write(data("garbage.tda"), NoiseBytes(700, 5));
  std::vector<uint8_t> help =
      BuildPageFile("Help", {FixturePage(1, {0x02, 'H', 0x0D}), FixturePage(2, {0x03, 'I', 'J', 0x0D})});
  dir.Write(data("help.tda"), Cut(help, help.size() / 2));
  std::vector<FixtureLink> crowd;
  for (int i = 0; i < 45; ++i) {
    crowd.push_back(ScreenLink(10 * i, 100, 10 * i + 9, 120, 1 + i % 3, i % 2 ? "mainmenu.tda" : "crowded.tda"));
  }
  std::vector<uint8_t> text;
  for (int line = 0; line < 40; ++line) {  // more lines than the page holds, each too long
    for (uint8_t c : {0x02, 0x03, 0x04, 0x06, 0x07}) {
      text.push_back(c);
      for (int i = 0; i < 30; ++i) text.push_back(uint8_t(32 + (line * 7 + i) % 200));
    }
    text.push_back(0x0D);
  }
  text.push_back(0x09);  // a skip whose four bytes run past the end
  std::vector<uint8_t> crowded = BuildPageFile(
      std::string(80, 'W'),
      {FixturePage(1, text, {{"picture.btm", -30000, -30000, 1}, {"picture.btm", 600, 35 + 310, 0}}, crowd)},
      999999);
  crowded.pop_back();  // the text's end mark
  dir.Write(data("crowded.tda"), crowded);

  std::vector<uint8_t> menuText = {0x02, 'A', 0x0D};
  dir.Write(data("mainmenu.tda"),
            BuildPageFile("Main menu",
                          {FixturePage(1, menuText, {},
                                       {ScreenLink(100, 100, 200, 120, 2, "help.tda"),
                                        ScreenLink(150, 110, 250, 130, 1, "music.tda"),
                                        ScreenLink(300, 200, 400, 220, 0, "music2.xm"),
                                        ScreenLink(130, 20, 170, 35, 1, "quorlin.tda"),
                                        ScreenLink(20, 300, 120, 320, 1, "garbage.tda"),
                                        ScreenLink(140, 300, 240, 320, 2, "help.tda"),
                                        ScreenLink(260, 300, 360, 320, 1, "crowded.tda"),
                                        ScreenLink(380, 300, 480, 320, 0, "music3.xm")}),
                           FixturePage(2, {'B'}), FixturePage(3, {'C'})}));

  // Tunes: cut short, not a module, a version the kit refuses.
  std::vector<uint8_t> tune = MakeXm();
  dir.Write(data("music2.xm"), Cut(tune, tune.size() / 3));
  dir.Write(data("music3.xm"), std::string_view("Extended Module? no."));
  XmMakerOptions old;
  old.version = 0x0103;
  dir.Write(data("music4.xm"), MakeXm(old));

  // Five cells of (character, attribute) and half of a sixth.
  dir.Write(data("end_txt.ans"), std::vector<uint8_t>{'S', 7, 'h', 7, 'o', 7, 'r', 7, 't', 7, '!'});
}
