// vetra-art: draws the sample magazine's pictures and writes them as PNG files.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "pictures.h"

// Parses the options and runs GenerateAll. On failure it prints the error to stderr and exits with
// 1; on success it prints the count and exits with 0.
int main(int argc, char** argv) {
  vetra::art::GenerateOptions options;
  // Set before add_option so that capture_default_str shows this folder in the help text.
  options.outDir = "mag/pictures";
  CLI::App app{"Draws the sample magazine's pictures (panel, pointers, covers, article "
               "illustrations) as PNG files."};
  app.add_option("-o,--out", options.outDir, "folder the pictures are written to")
      ->capture_default_str();
  app.add_option("--fonts", options.fontDir,
                 "folder holding the DejaVu fonts (default: " +
                     std::string(vetra::art::kStandardFontDir) + ")");
  app.add_option("--palette", options.paletteFile, "also write the palette to this file");
  // Every value given must be one of the four group names that GenerateAll's Wanted checks.
  app.add_option("--only", options.only, "draw only these groups")
      ->check(CLI::IsMember({"panel", "pointers", "covers", "articles"}));
  // On a parse error or --help this returns from main before anything is drawn.
  CLI11_PARSE(app, argc, argv);

  std::vector<std::string> written;
  std::string error;
  if (!vetra::art::GenerateAll(options, &written, &error)) {
    std::fprintf(stderr, "vetra-art: %s\n", error.c_str());
    return 1;
  }
  std::printf("vetra-art: %zu pictures written to %s\n", written.size(), options.outDir.c_str());
  return 0;
}
