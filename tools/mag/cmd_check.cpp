// vetra-mag check: a pack or a folder, read as the reader reads it.
#include <filesystem>
#include <iostream>
#include <memory>

#include "author/check.h"
#include "lib/file_bytes.h"
#include "lib/tool_error.h"
#include "mag/commands.h"

namespace {

void RunCheck(const std::filesystem::path& path) {
  CheckReport report;
  std::string error;
  if (!CheckMagazine(path, report, error)) throw CToolError(error);
  for (const CheckFinding& f : report.findings) std::cout << FormatFinding(f) << '\n';
  if (!report.findings.empty()) {
    throw CToolError(Shown(path) + ": " + std::to_string(report.findings.size()) + " problem(s)");
  }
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
      "music loader refuses: one line each, \"file: page N: problem\". Status 1 when any.");
  cmd->add_option("magazine", *path, "The pack or folder")->required();
  cmd->callback([path] { RunCheck(*path); });
}
