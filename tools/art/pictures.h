// The sample magazine's pictures: what each one is called and how it is drawn.
#pragma once

#include <string>
#include <vector>

#include "art/canvas.h"
#include "art/export.h"
#include "art/text.h"

struct Picture {
  std::string name;  // file name in 8.3 form, ".png"
  CCanvas canvas;
  ExportOptions options;
};

// The panel, its four button highlights and the exit prompt.
std::vector<Picture> PanelPictures(CTypesetter& type);
// The three pointer shapes.
std::vector<Picture> PointerPictures();
// The intro and outro covers.
std::vector<Picture> CoverPictures(CTypesetter& type);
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
