// vetra-mag pack: files and folders into one pack.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "format/pack_format.h"
#include "files/safe_read.h"
#include "files/shown.h"
#include "lib/pack_writer.h"
#include "lib/tool_error.h"
#include "mag/commands.h"

namespace fs = std::filesystem;

namespace {

struct PackOptions {
  fs::path output;
  std::vector<fs::path> inputs;
};

// b's existence is checked first, because the output pack often is not written yet. Any filesystem
// error leaves ec set and gives false, so the file is then treated as a different one.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

// The files to pack: each file named, and the files directly inside each
// folder named (hidden ones and the output itself left out), a folder's in
// name order.
std::vector<fs::path> CollectFiles(const PackOptions& options) {
  std::vector<fs::path> files;
  for (const fs::path& input : options.inputs) {
    std::error_code ec;
    // fs::status follows symbolic links, so a link to a file is packed as that file and a link to
    // a folder is listed as a folder.
    auto status = fs::status(input, ec);
    if (!fs::exists(status)) throw CToolError(Shown(input) + ": no such file or folder");
    if (!fs::is_directory(status)) {
      if (SameFile(input, options.output))
        throw CToolError(Shown(input) + ": is the output pack itself");
      files.push_back(input);
      continue;
    }
    std::vector<fs::directory_entry> listed;
    // An error opening the folder lands in ec, which is checked right after the loop.
    for (const auto& entry : fs::directory_iterator(input, ec)) listed.push_back(entry);
    if (ec) throw CToolError(Shown(input) + ": cannot list: " + ec.message());
    // directory_entry compares by path, so the folder's files come in name order whatever order
    // the filesystem lists them in. This order decides which of two case-clashing files RunPack
    // reports as the first one.
    std::sort(listed.begin(), listed.end());
    std::vector<fs::path> inside;
    for (const auto& entry : listed) {
      const fs::path& p = entry.path();
      // Names starting with '.' are skipped before the folder test, so hidden subfolders are left
      // out rather than refused.
      if (p.filename().string().starts_with('.')) continue;
      // A visible subfolder stops the whole pack instead of being skipped, so that no files are
      // left out without a word.
      if (entry.is_directory(ec)) {
        throw CToolError(Shown(p) + ": a pack holds no folders; name the files inside it instead");
      }
      // Entries that are neither folders nor regular files, such as broken links, are skipped
      // silently, and so is the output pack when it sits in an input folder.
      if (!entry.is_regular_file(ec) || SameFile(p, options.output)) continue;
      inside.push_back(p);
    }
    // A folder that leaves nothing after these filters is an error, not an input that adds
    // nothing.
    if (inside.empty()) throw CToolError(Shown(input) + ": holds no files to pack");
    files.insert(files.end(), inside.begin(), inside.end());
  }
  return files;
}

std::string Lowered(std::string name) {
  for (char& c : name) c = pack::LowerAscii(c);
  return name;
}

void RunPack(const PackOptions& options) {
  CPackWriter writer;
  std::map<std::string, fs::path> seen;  // lower-case name -> the file it came from
  int64_t total = 0;
  for (const fs::path& file : CollectFiles(options)) {
    const std::string name = file.filename().string();
    // Names are compared in lower case before Add is called, so that the error can name both
    // source files. For example, Intro.TXT after intro.txt is refused and names intro.txt as the
    // first.
    if (auto it = seen.find(Lowered(name)); it != seen.end()) {
      throw CToolError(Shown(file) + ": same resource name as " + Shown(it->second) +
                       " (letter case does not tell names apart)");
    }
    seen.emplace(Lowered(name), file);
    std::vector<uint8_t> bytes = ReadFileBytes(file);
    // Add's own refusals (bad name, empty or oversized bytes) carry no file name, so the file's
    // shown path is put in front of the message.
    try {
      writer.Add(name, bytes);
    } catch (const CToolError& e) {
      throw CToolError(Shown(file) + ": " + e.what());
    }
    total += int64_t(bytes.size());
  }
  // The pack is built and written only once, after every input has been added. An error in any
  // file therefore writes nothing.
  writer.Write(options.output);

  // The stored size is the sum of the blocks as the writer keeps them, each compressed or plain.
  int64_t stored = 0;
  for (const auto& e : writer.Entries()) stored += int64_t(e.block.size());
  std::cout << Shown(options.output) << ": " << writer.Entries().size() << " resources, " << total
            << " bytes stored in " << stored << "\n";
}

}  // namespace

void AddPackCommand(CLI::App& app) {
  auto options = std::make_shared<PackOptions>();
  CLI::App* cmd = app.add_subcommand("pack", "Pack files into a resource pack");
  cmd->footer(
      "Each file becomes one resource named after the file (at most 12 characters, letter\n"
      "case ignored). A folder adds the files directly inside it, except hidden ones; it\n"
      "may hold no subfolders. Entries are sorted by name; each is LZO1X-compressed where\n"
      "that saves bytes and stored plain otherwise.");
  cmd->add_option("-o,--output", options->output, "The pack to write (e.g. vetra2.dat)")
      ->required();
  cmd->add_option("inputs", options->inputs, "Files or folders to pack")->required();
  cmd->callback([options] { RunPack(*options); });
}
