// vetra-mag art: draws the sample magazine's pictures (panel, pointers,
// covers, article illustrations) as PNG files, and its palette.
#include <iostream>
#include <memory>

#include "art/pictures.h"
#include "lib/tool_error.h"
#include "mag/commands.h"

namespace {

// GenerateAll reports failure through its return value and an error text. Rethrowing that as
// CToolError gives status 1. On success only the number of pictures written is printed.
void RunArt(const GenerateOptions& options) {
  std::vector<std::string> written;
  std::string error;
  if (!GenerateAll(options, &written, &error)) throw CToolError(error);
  std::cout << written.size() << " pictures written to " << options.outDir << '\n';
}

}  // namespace

void AddArtCommand(CLI::App& app) {
  // The options sit in a shared_ptr so that the option bindings and the callback, which CLI11 runs
  // after parsing, use the same object after this function has returned.
  auto options = std::make_shared<GenerateOptions>();
  options->outDir = "mag/pictures";
  CLI::App* cmd = app.add_subcommand(
      "art", "Draw the sample magazine's pictures (panel, pointers, covers, articles) as PNG files");
  cmd->add_option("-o,--out", options->outDir, "Folder the pictures are written to")->capture_default_str();
  cmd->add_option("--fonts", options->fontDir,
                  "Folder holding the DejaVu fonts (default: " + std::string(STANDARD_FONT_DIR) + ")");
  cmd->add_option("--palette", options->paletteFile, "Also write the palette to this file");
  // CLI11 refuses any group name outside these four at parse time, before RunArt runs.
  cmd->add_option("--only", options->only, "Draw only these groups")
      ->check(CLI::IsMember({"panel", "pointers", "covers", "articles"}));
  cmd->footer("The pictures, their palette and how they are drawn: mag/style.md.");
  cmd->callback([options] { RunArt(*options); });
}
