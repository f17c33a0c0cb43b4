#include <algorithm>
#include <filesystem>
#include <fstream>

#include "palette.h"
#include "pictures.h"

namespace vetra::art {

namespace {

bool Wanted(const GenerateOptions& o, const std::string& group) {
  if (o.only.empty()) return true;
  return std::find(o.only.begin(), o.only.end(), group) != o.only.end();
}

}  // namespace

bool GenerateAll(const GenerateOptions& options, std::vector<std::string>* written,
                 std::string* error) {
  Typesetter type(options.fontDir);
  if (!type.Ready(error)) return false;
  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  if (ec) {
    if (error) *error = "cannot create " + options.outDir + ": " + ec.message();
    return false;
  }
  auto save = [&](std::vector<Picture> pictures) {
    for (const Picture& p : pictures) {
      const std::string path = (std::filesystem::path(options.outDir) / p.name).string();
      if (!SavePicture(p.canvas, p.options, path, error)) {
        if (error) *error = path + ": " + *error;
        return false;
      }
      if (written) written->push_back(p.name);
    }
    return true;
  };
  if (Wanted(options, "panel") && !save(PanelPictures(type))) return false;
  if (Wanted(options, "pointers") && !save(PointerPictures())) return false;
  if (Wanted(options, "covers") && !save(CoverPictures(type))) return false;
  if (Wanted(options, "articles") && !save(ArticlePictures(type))) return false;
  if (!options.paletteFile.empty()) {
    std::ofstream f(options.paletteFile, std::ios::binary);
    f << PaletteText();
    if (!f) {
      if (error) *error = "cannot write " + options.paletteFile;
      return false;
    }
  }
  return true;
}

}  // namespace vetra::art
