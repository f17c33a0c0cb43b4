// vetra-mag new: a magazine's source folder from nothing but its title.
#include <filesystem>
#include <iostream>
#include <memory>

#include "art/text.h"
#include "files/safe_read.h"
#include "files/shown.h"
#include "lib/tool_error.h"
#include "mag/commands.h"
#include "starter/starter.h"

namespace fs = std::filesystem;

namespace {

// Pairs the starter's options with --force, which only RunNew's check on the folder uses.
struct NewCommand {
  StarterOptions starter;
  bool force = false;
};

void RunNew(const NewCommand& command) {
  const fs::path& folder = command.starter.folder;
  // Problems in the options are usage errors (status 2) and are raised before anything touches the
  // disk.
  if (const std::string problem = StarterProblem(command.starter); !problem.empty()) throw CUsageError(problem);
  std::error_code ec;
  // symlink_status looks at the path itself, not at what it points to. A symbolic link, even one
  // to a folder, is therefore not a directory here and is refused.
  const fs::file_status status = fs::symlink_status(folder, ec);
  // A path that does not exist passes straight through to be written.
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) throw CUsageError(Shown(folder) + " is not a folder");
    // If is_empty fails, it sets ec and returns false. A folder that cannot be read therefore
    // counts as not empty and needs --force.
    if (!fs::is_empty(folder, ec) && !command.force) {
      throw CUsageError(Shown(folder) + " is not empty; give an empty folder, or --force to write over it");
    }
  }
  // WriteStarterMagazine returns the files it wrote; only their number is shown.
  const std::vector<std::string> written = WriteStarterMagazine(command.starter);
  // The next steps are printed with the same folder and its out subfolder, so they can be pasted
  // as they stand.
  std::cout << Shown(folder) << ": " << written.size() << " files for \"" << command.starter.title << "\"\n"
            << "next:  vetra-mag build " << Shown(folder) << " " << Shown(folder / "out") << "\n"
            << "       vetra " << Shown(folder / "out") << "\n"
            << "or, to see each change as you write:  vetra-mag watch " << Shown(folder) << " --open\n";
}

}  // namespace

void AddNewCommand(CLI::App& app) {
  auto command = std::make_shared<NewCommand>();
  CLI::App* cmd = app.add_subcommand("new", "Start a magazine: a source folder that builds and opens as it is");
  cmd->footer(
      "Writes DIR/manifest.txt, a panel and covers with the title drawn on them, the\n"
      "highlights and pointers, a contents page, a help page, a music page, a first\n"
      "article in Markdown (pages/first.md) that says how to go on, four short tunes and\n"
      "the exit screen. Two titles give two different panels and covers.\n"
      "A DIR that is not empty is refused (status 2) unless --force.");
  // The folder must be given; the title is required too, and its length limit is shown from
  // STARTER_MOST_TITLE.
  cmd->add_option("dir", command->starter.folder, "The folder to write (made if missing)")->required();
  cmd->add_option("--title", command->starter.title,
                  "The magazine's title, drawn on its panel and covers: one line, at most " +
                      std::to_string(STARTER_MOST_TITLE) + " characters")
      ->required();
  cmd->add_option("--author", command->starter.author,
                  "Who makes it, for the covers and the contents: one line, at most " +
                      std::to_string(STARTER_MOST_AUTHOR) + " characters");
  cmd->add_option("--fonts", command->starter.fontDir,
                  "Folder holding the DejaVu fonts to draw with (default: " + std::string(STANDARD_FONT_DIR) + ")");
  cmd->add_flag("--force", command->force, "Write into a folder that is not empty, over files of the same names");
  cmd->callback([command] { RunNew(*command); });
}
