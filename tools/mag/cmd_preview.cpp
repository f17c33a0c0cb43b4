// vetra-mag preview: every page of a magazine as a PNG picture.
#include <filesystem>
#include <iostream>
#include <memory>

#include "author/preview.h"
#include "files/safe_read.h"
#include "files/shown.h"
#include "lib/tool_error.h"
#include "mag/commands.h"

namespace {

struct PreviewCommand {
  std::filesystem::path magazine;
  std::filesystem::path out;
};

// PreviewMagazine writes its own progress to std::cerr and reports through its return value and
// error text. A false return becomes CToolError, which gives status 1.
void RunPreview(const PreviewCommand& command) {
  int written = 0;
  std::string error;
  if (!PreviewMagazine(command.magazine, command.out, written, std::cerr, error)) throw CToolError(error);
  std::cout << Shown(command.out) << ": " << written << " page pictures\n";
}

}  // namespace

void AddPreviewCommand(CLI::App& app) {
  // The paths are shared between the option bindings and the callback, so the values CLI11 parses
  // are still there after this function returns.
  auto command = std::make_shared<PreviewCommand>();
  CLI::App* cmd = app.add_subcommand("preview", "Draw every page of a magazine into PNG pictures");
  cmd->footer(
      "Reads a pack or a folder as the check does, and draws each page of every page file\n"
      "that the main menu, help, music and editors' pages lead to, with the reader's own\n"
      "page view, over the panel: OUT/NAME-N.png for page N of NAME.tda.");
  // Both paths must be given: the pack or folder to read and the folder the pictures go into.
  cmd->add_option("magazine", command->magazine, "The pack or folder")->required();
  cmd->add_option("out", command->out, "The folder for the pictures")->required();
  cmd->callback([command] { RunPreview(*command); });
}
