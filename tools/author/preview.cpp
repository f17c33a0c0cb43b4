/*
 * Draws every page that a magazine's start files lead to as 640 by 480 PNG pictures.
 * PreviewMagazine opens the magazine with CResourceReader, builds the panel background once,
 * requires both font files of every font, and loads the fonts into one page view. It then walks
 * page files breadth first from four start files, following links whose page is above 0; each page
 * is drawn by the view, its three images are laid over a copy of the panel, and the result goes
 * through WriteScreen. The fonts are released after the last page.
 */
#include "author/preview.h"

#include <deque>
#include <set>

#include "author/resource_reader.h"
#include "author/tda.h"
#include "convert/png_file.h"
#include "format/panel_layout.h"
#include "files/plain_name.h"
#include "page/page.h"
#include "resource/resource.h"

namespace fs = std::filesystem;

namespace {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

// Where the panel shows the page view's three images.
struct Placed {
  const Image16* image;
  int x, y;
};

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return s;
}

// Copies an image onto the screen at (x, y), skipping pixels off the screen; when keyed, pixels of
// value 0 are left out so the panel shows through.
void Put(std::vector<uint16_t>& screen, const Image16& image, int x, int y, bool keyed) {
  for (int r = 0; r < image.height; ++r) {
    for (int c = 0; c < image.width; ++c) {
      int sx = x + c, sy = y + r;
      if (sx < 0 || sy < 0 || sx >= SCREEN_WIDTH || sy >= SCREEN_HEIGHT) continue;
      uint16_t v = image.pixels[size_t(r) * image.width + size_t(c)];
      if (keyed && v == 0) continue;
      screen[size_t(sy) * SCREEN_WIDTH + size_t(sx)] = v;
    }
  }
}

// Pixels are 5-6-5 RGB, each field scaled to 0..255: 0xFFFF gives white, and a red field of 16
// gives 16 * 255 / 31 = 131. Alpha is always opaque.
void WriteScreen(const std::vector<uint16_t>& screen, const fs::path& file) {
  RgbaImage png;
  png.width = SCREEN_WIDTH;
  png.height = SCREEN_HEIGHT;
  png.rgba.resize(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 4);
  for (size_t i = 0; i < screen.size(); ++i) {
    uint16_t v = screen[i];
    png.rgba[4 * i] = uint8_t((v >> 11) * 255 / 31);
    png.rgba[4 * i + 1] = uint8_t(((v >> 5) & 63) * 255 / 63);
    png.rgba[4 * i + 2] = uint8_t((v & 31) * 255 / 31);
    png.rgba[4 * i + 3] = 255;
  }
  WritePng(file.string(), png);
}

}  // namespace

bool PreviewMagazine(const fs::path& path, const fs::path& out, int& written, std::ostream& err,
                     std::string& error) {
  written = 0;
  CResourceReader reader;
  if (!reader.Open(path, error)) return false;
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    error = out.string() + ": cannot be made: " + ec.message();
    return false;
  }
  // The panel behind the pages, when the magazine has one.
  std::vector<uint16_t> panel(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT, 0);
  // The panel is centred; without s_panel.btm, or when it does not decode, the background stays 0.
  if (const std::vector<uint8_t>* bytes = reader.Get("s_panel.btm")) {
    std::vector<uint8_t> copy = *bytes;
    Image16 image = ImageFromBytes(copy.data(), int64_t(copy.size()));
    if (image.pixels != nullptr) Put(panel, image, (SCREEN_WIDTH - image.width) / 2, (SCREEN_HEIGHT - image.height) / 2, false);
  }
  for (int f = 1; f <= FONT_COUNT; ++f) {
    for (const char* kind : {".tdf", ".tds"}) {
      std::string name = "font" + std::to_string(f) + kind;
      if (reader.Get(name) == nullptr) {
        error = name + " is missing: pages cannot be drawn without the five fonts";
        return false;
      }
    }
  }

  CPage view;
  reader.Run([&](CResource& store) { view.LoadFonts(&store); });
  // Names are compared in lower case, and `seen` keeps a file from being queued twice. Problems
  // that ReadTda reports are not shown; whatever pages it read are drawn.
  std::deque<std::string> files = {"mainmenu.tda", "help.tda", "music.tda", "quorlin.tda"};
  std::set<std::string> seen(files.begin(), files.end());
  while (!files.empty()) {
    std::string name = files.front();
    files.pop_front();
    const std::vector<uint8_t>* bytes = reader.Get(name);
    if (bytes == nullptr) {
      err << name << ": missing, not drawn\n";
      continue;
    }
    TdaFile file;
    std::vector<std::string> problems;
    ReadTda(*bytes, file, problems);
    for (const TdaPage& page : file.pages) {
      for (const TdaLink& link : page.links) {
        if (link.page > 0 && seen.insert(Lower(link.name)).second) files.push_back(Lower(link.name));
      }
    }
    for (int32_t n = 1; n <= int32_t(file.pages.size()); ++n) {
      int status = reader.Run([&](CResource&) { view.LoadPage(name.c_str(), n, 0); });
      if (status != 0) {
        err << name << ": page " << n << ": a resource it names is missing, not drawn\n";
        // The view may hold a half-drawn page; start the next one afresh.
        continue;
      }
      // Each page starts from a fresh copy of the panel, so nothing of the previous page remains.
      std::vector<uint16_t> screen = panel;
      Put(screen, *view.pageImage, READING_AREA_AT.x, READING_AREA_AT.y, true);
      Put(screen, *view.titleImage, TITLE_STRIP_AT.x, TITLE_STRIP_AT.y, true);
      Put(screen, *view.numberImage, NUMBER_STRIP_AT.x, NUMBER_STRIP_AT.y, true);
      const std::string picture = fs::path(name).stem().string() + "-" + std::to_string(n) + ".png";
      // A picture name that the plain-name check refuses is reported and the page skipped.
      if (std::string problem = PlainNameProblem(picture); !problem.empty()) {
        err << name << ": page " << n << ": not drawn: " << problem << '\n';
        continue;
      }
      WriteScreen(screen, out / picture);
      ++written;
    }
  }
  reader.Run([&](CResource&) { view.ReleaseFonts(); });
  return true;
}
