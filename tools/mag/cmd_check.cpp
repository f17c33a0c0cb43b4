// vetra-mag check: a pack or a folder, read as the reader reads it.
#include <filesystem>
#include <iostream>
#include <memory>

#include "author/build.h"
#include "author/check.h"
#include "files/safe_read.h"
#include "files/shown.h"
#include "lib/tool_error.h"
#include "mag/commands.h"

namespace {

void RunCheck(const std::filesystem::path& path) {
  CheckReport report;
  std::string error;
  // A false return is one failure given as error text. Problems in the magazine's content come
  // back instead as findings in report, which are handled below.
  if (!CheckMagazine(path, report, error)) throw CToolError(error);
  // The build leaves the map of each page's source beside the pack.
  std::error_code ec;
  // For a pack file, the build folder is looked for beside it; for a folder, inside it. If
  // is_directory fails, ec is set and the parent is used. A bare name such as vetra2.dat has an
  // empty parent, which the next line turns into ".".
  const std::filesystem::path folder = std::filesystem::is_directory(path, ec) ? path : path.parent_path();
  AttachSources(report, (folder.empty() ? std::filesystem::path(".") : folder) / BUILD_FOLDER);
  // Every finding is printed, but only the ones ProblemCount counts make the command fail with
  // status 1.
  for (const CheckFinding& f : report.findings) std::cout << FormatFinding(f) << '\n';
  if (ProblemCount(report) != 0) {
    throw CToolError(Shown(path) + ": " + std::to_string(ProblemCount(report)) + " problem(s)");
  }
  // The success line names where the pages were read from (report.source) and how many files and
  // pages were checked.
  std::cout << Shown(path) << " (" << report.source << "): " << report.filesChecked << " page files, "
            << report.pagesChecked << " pages, no problems\n";
}

}  // namespace

void AddCheckCommand(CLI::App& app) {
  auto path = std::make_shared<std::filesystem::path>();
  CLI::App* cmd = app.add_subcommand("check", "Check a magazine as the reader would read it");
  cmd->footer(
      "Reads a pack (with the data/ folder beside it), or a folder holding vetra2.dat, data/\n"
      "or the resources themselves, through the reader's own resource store. Reports each\n"
      "resource the reader asks for and cannot get, links to missing files or pages,\n"
      "pictures missing or reaching past the page, text past the page, and modules the\n"
      "music loader refuses: one line each, \"file: page N: problem\", led by the source\n"
      "file and line where the build that made the pack left their map. Every page file is\n"
      "checked; one that no link reaches is a warning. Status 1 when there are problems.");
  cmd->add_option("magazine", *path, "The pack or folder")->required();
  cmd->callback([path] { RunCheck(*path); });
}
