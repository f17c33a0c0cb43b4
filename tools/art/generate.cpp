// Draws every picture of the sample magazine and writes them, and the palette,
// through the tools' one write function.
#include "art/pictures.h"

#include <algorithm>
#include <filesystem>

#include "art/palette.h"
#include "files/safe_write.h"
#include "lib/tool_error.h"

namespace {

// An empty `only` list selects every group; otherwise the group name must match one of the listed
// names exactly.
bool Wanted(const GenerateOptions& o, const std::string& group) {
  if (o.only.empty()) return true;
  return std::find(o.only.begin(), o.only.end(), group) != o.only.end();
}

}  // namespace

// The font check and the output folder come first, so a failure there returns before any file is
// written. Groups are then saved in a fixed order: panel, pointers, covers, articles. A
// std::runtime_error thrown while drawing or saving stops the run, but files saved before it stay
// on disk and their names stay in `written`.
bool GenerateAll(const GenerateOptions& options, std::vector<std::string>* written,
                 std::string* error) {
  CTypesetter type(options.fontDir);
  if (!type.Ready(error)) return false;
  // The error_code overload reports failure here instead of throwing. A folder that already exists
  // is not an error.
  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  if (ec) {
    if (error) *error = "cannot create " + options.outDir + ": " + ec.message();
    return false;
  }
  auto save = [&](std::vector<Picture> pictures) {
    for (const Picture& p : pictures) {
      SavePicture(p.canvas, p.options, (std::filesystem::path(options.outDir) / p.name).string());
      if (written) written->push_back(p.name);
    }
  };
  try {
    if (Wanted(options, "panel")) save(PanelPictures(type));
    if (Wanted(options, "pointers")) save(PointerPictures());
    if (Wanted(options, "covers")) save(CoverPictures(type));
    if (Wanted(options, "articles")) save(ArticlePictures(type));
    // The palette is written only when a file name is given, and it is never added to `written`.
    if (!options.paletteFile.empty()) {
      const std::string text = PaletteText();
      WriteFileText(options.paletteFile, text);
    }
  } catch (const std::runtime_error& x) {
    if (error) *error = x.what();
    return false;
  }
  return true;
}
