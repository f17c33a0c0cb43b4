// The sample magazine's pictures: what each one is called and how it is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "art/canvas.h"
#include "art/export.h"
#include "art/text.h"

// What the panel and the covers say. The defaults are the sample magazine's own
// words; a new magazine gives its title and credits, and the seed that shapes
// its covers' stars and hills, so that two magazines never look alike.
struct MagazineLook {
  std::string title = "VETRA";
  std::string tagline = "the magazine that plays its own music";
  std::string issue = "ISSUE 01";
  std::string date = "WINTER 2026";
  std::string author;        // the end cover's credit; empty: the sample's credits
  bool coverLines = true;    // the sample's cover lines about its own articles
  uint32_t seed = 0;         // 0: the sample's stars and hills
};

// The smallest sizes that names and small print are drawn in.
inline constexpr float MASTHEAD_SMALLEST = 9;
inline constexpr float SMALL_PRINT = 7;

// `text` set in the largest size that fits: on one line or broken at spaces
// onto up to `maxLines` lines of even length, each no wider than `width`,
// lines `size` apart taking no more than `height` in all (so that more lines
// are smaller), never smaller than `smallest`. Sizes step down from
// `style`'s by 8% at a time (the tracking with them), so a short text keeps
// `style` itself. A text that does not fit even so fills `maxLines` lines at
// the smallest size, the last one cut and ending in an ellipsis.
struct FittedText {
  TextStyle style;
  std::vector<std::string> lines;
};
FittedText FitText(CTypesetter& type, TextStyle style, std::string_view text, float width, float height,
                   int maxLines, float smallest);
// FitText on one line: the line as it is drawn.
FittedText FitLine(CTypesetter& type, TextStyle style, std::string_view text, float width, float smallest);
// The coverage of fitted lines, `size` apart, the last on `baseline`.
CMask LinesMask(CTypesetter& type, const FittedText& text, float x, float baseline, Align align);

struct Picture {
  std::string name;  // file name in 8.3 form, ".png"
  CCanvas canvas;
  ExportOptions options;
};

// The panel, its four button highlights and the exit prompt.
std::vector<Picture> PanelPictures(CTypesetter& type, const MagazineLook& look = {});
// The three pointer shapes.
std::vector<Picture> PointerPictures();
// The intro and outro covers.
std::vector<Picture> CoverPictures(CTypesetter& type, const MagazineLook& look = {});
// The panel and the intro cover as drawn, for the pictures that show them small.
CCanvas PanelCanvas(CTypesetter& type);
CCanvas IntroCoverCanvas(CTypesetter& type);

// Illustrations for the articles.
std::vector<Picture> ArticlePictures(CTypesetter& type);

struct GenerateOptions {
  std::string outDir;
  std::string fontDir;       // empty: the standard DejaVu folder
  std::string paletteFile;   // empty: no palette file
  std::vector<std::string> only;  // empty: every picture
};

// Draws the pictures and writes them as PNG files into outDir; the names written
// are added to written. Returns false with a message when fonts or files fail.
bool GenerateAll(const GenerateOptions& options, std::vector<std::string>* written,
                 std::string* error);
