// vetra-mag build: a magazine folder into its pack, redoing only what changed.
#include <filesystem>
#include <iostream>
#include <memory>

#include "author/build.h"
#include "lib/tool_error.h"
#include "mag/commands.h"

namespace {

void RunBuild(const BuildOptions& options) {
  // BuildMagazine writes its own progress and diagnostics to the streams it is given, so a nonzero
  // result needs only a one-line summary here.
  if (BuildMagazine(options, DefaultBuildTools(), std::cout, std::cerr) != 0) {
    throw CToolError("the build of " + options.magazine.string() + " did not succeed");
  }
}

}  // namespace

void AddBuildCommand(CLI::App& app) {
  auto options = std::make_shared<BuildOptions>();
  // --no-check fills a separate bool, because add_flag sets its variable to true when the flag is
  // present, while options->check means the opposite.
  auto noCheck = std::make_shared<bool>(false);
  CLI::App* cmd = app.add_subcommand("build", "Build a magazine folder into its pack");
  cmd->footer(
      "Reads MAGAZINE/manifest.txt (docs/manifest.md), makes the fonts, pictures, tunes, exit\n"
      "screen and pages into OUT/.build, packs them into OUT/vetra2.dat and checks the pack.\n"
      "Only what changed since the last build is made again.");
  cmd->add_option("magazine", options->magazine, "The magazine's folder, or its manifest")->required();
  cmd->add_option("out", options->out, "The folder for the pack and the build files")->required();
  cmd->add_flag("--force", options->force, "Make everything again");
  cmd->add_flag("--no-check", *noCheck, "Do not check the pack afterwards");
  cmd->callback([options, noCheck] {
    // This is done inside the callback because the flag's value is only known once parsing is
    // over.
    options->check = !*noCheck;
    RunBuild(*options);
  });
}
