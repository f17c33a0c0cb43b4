// What the web reader must show, from the headless machine: writes the
// fixture magazine into OUT/magazine/data, and beside it the main menu's frame
// (OUT/menu.rgb, 640 x 480 x 8-bit RGB, 5:6:5 widened by repeating top bits),
// the glyph pixel of each page's first letter (OUT/letters.txt: letter r g b)
// and the exit text screen as plain text (OUT/exit.txt).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/viewer.h"
#include "files/safe_read.h"
#include "files/safe_write.h"
#include "machine/text_screen.h"
#include "support/fixture_magazine.h"
#include "support/headless.h"

namespace fs = std::filesystem;

namespace {

void Widen(uint16_t p, uint8_t* rgb) {
  unsigned r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
  rgb[0] = uint8_t(r << 3 | r >> 2);
  rgb[1] = uint8_t(g << 2 | g >> 4);
  rgb[2] = uint8_t(b << 3 | b >> 2);
}

// The frame the headless machine shows a few frames after a start without the intro.
std::vector<uint8_t> MenuFrame(const fs::path& folder) {
  HeadlessMachine m;
  m->Files().SetCurrentDirectory(folder);
  std::vector<uint8_t> rgb;
  m.host->AtRetrace(3, [&](Machine& machine, HeadlessHost& host) {
    HeadlessHost::Frame f = host.CurrentFrame();
    rgb.resize(size_t(f.width) * f.height * 3);
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) Widen(f.Pixel16(x, y), &rgb[(size_t(y) * f.width + x) * 3]);
    }
    machine.RequestLeave();
  });
  std::string name = "vetra", nointro = "/nointro";
  char* argv[] = {name.data(), nointro.data()};
  m.Run([&] { return RunViewer(2, argv); });
  m->PowerOff();
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_reference <folder>\n");
    return 2;
  }
  try {
    const fs::path out = argv[1];
    TempDir made;
    WriteFixtureMagazine(made);
    fs::create_directories(out / "magazine");
    fs::copy(made.Path() / "data", out / "magazine" / "data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    std::vector<uint8_t> menu = MenuFrame(made.Path());
    if (menu.size() != 640u * 480 * 3) {
      std::fprintf(stderr, "web_reference: the headless reader showed no frame\n");
      return 1;
    }
    WriteFileBytes(out / "menu.rgb", menu);

    std::string letters;
    for (char letter : {'A', 'B', 'H', 'I'}) {
      uint8_t rgb[3];
      Widen(FixtureLetterPixel(letter), rgb);
      letters += std::string(1, letter) + " " + std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " +
                 std::to_string(rgb[2]) + "\n";
    }
    WriteFileText(out / "letters.txt", letters);

    std::vector<uint8_t> cells = ReadFileBytes(made.Path() / "data" / "end_txt.ans");
    cells.resize(4000);
    WriteFileText(out / "exit.txt", RenderTextScreen(cells.data(), false));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "web_reference: %s\n", e.what());
    return 1;
  }
  return 0;
}
