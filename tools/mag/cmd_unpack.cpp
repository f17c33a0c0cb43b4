// vetra-mag unpack: a pack's resources back into files in a folder.
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "format/pack_format.h"
#include "files/safe_read.h"
#include "files/plain_name.h"
#include "files/safe_write.h"
#include "files/shown.h"
#include "lib/pack_reader.h"
#include "lib/tool_error.h"
#include "mag/commands.h"

namespace fs = std::filesystem;

namespace {

struct UnpackOptions {
  fs::path pack;
  fs::path folder;
};

void RunUnpack(const UnpackOptions& options) {
  CPackReader reader(options.pack);
  auto entries = reader.Entries();

  // Every name is checked before anything is written: a name that is not a
  // plain file name (it could leave the folder) refuses the whole pack.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (std::string problem = PlainNameProblem(entries[i].name); !problem.empty()) {
      throw CToolError(Shown(options.pack) + ": entry " + std::to_string(i + 1) + " " +
                       QuotedName(entries[i].name) + " cannot be a file in " + Shown(options.folder) +
                       ": " + problem);
    }
  }
  // The reader uses the first entry of a name (letter case ignored); later
  // ones are never read, and are not written either.
  std::set<std::string> seen;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string key = entries[i].name;
    for (char& c : key) c = pack::LowerAscii(c);
    if (!seen.insert(key).second) {
      std::cerr << "vetra-mag: " << Shown(options.pack) << ": entry " << i + 1 << " "
                << QuotedName(entries[i].name) << " repeats an earlier name; skipped\n";
      continue;
    }
    files.emplace_back(entries[i].name, reader.Read(i));
  }

  std::error_code ec;
  fs::create_directories(options.folder, ec);
  if (!fs::is_directory(options.folder, ec)) {
    throw CToolError(Shown(options.folder) + ": cannot make the folder");
  }
  for (const auto& [name, bytes] : files) WriteFileBytes(options.folder / name, bytes);
  std::cout << Shown(options.pack) << ": " << files.size() << " files written to "
            << Shown(options.folder) << "\n";
}

}  // namespace

void AddUnpackCommand(CLI::App& app) {
  auto options = std::make_shared<UnpackOptions>();
  CLI::App* cmd = app.add_subcommand("unpack", "Unpack a pack's resources into a folder");
  cmd->footer(
      "Writes each resource as a file named after it, replacing a file of that name (never a\n"
      "folder, device or FIFO). A pack with a name that is not a plain file name (separators,\n"
      "\"..\", drive colons, control characters, empty names) is refused before anything is\n"
      "written.");
  cmd->add_option("pack", options->pack, "The pack to unpack")->required();
  cmd->add_option("-o,--output", options->folder, "The folder to write into (made when missing)")
      ->required();
  cmd->callback([options] { RunUnpack(*options); });
}
