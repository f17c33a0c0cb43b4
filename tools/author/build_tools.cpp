// The tools that the build runs for each kind of resource: the converters,
// the tune compiler and the pack writer, with a manifest entry's options.
#include <charconv>
#include <sstream>
#include <stdexcept>

#include "author/build.h"
#include "convert/commands.h"
#include "files/safe_read.h"
#include "lib/pack_writer.h"
#include "xm/tune_file.h"

namespace fs = std::filesystem;

namespace {

const std::string* Option(const ManifestEntry& e, const char* key) {
  auto it = e.options.find(key);
  return it == e.options.end() ? nullptr : &it->second;
}

void IntOption(const ManifestEntry& e, const char* key, int& out) {
  const std::string* value = Option(e, key);
  if (value == nullptr) return;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), out);
  if (ec != std::errc() || end != value->data() + value->size()) {
    throw std::runtime_error(std::string(key) + "=" + *value + " is not a whole number");
  }
}

void TextOption(const ManifestEntry& e, const char* key, std::string& out) {
  if (const std::string* value = Option(e, key)) out = *value;
}

}  // namespace

BuildTools DefaultBuildTools() {
  BuildTools tools;
  tools.font = [](const ManifestEntry& e, const fs::path& source, const fs::path& output, CodePage codePage) {
    FontCommand command;
    command.input = source.string();
    command.output = output.string();
    command.codePage = CodePageName(codePage);
    IntOption(e, "size", command.size);
    IntOption(e, "width", command.width);
    IntOption(e, "baseline", command.baseline);
    IntOption(e, "spacing", command.spacing);
    IntOption(e, "threshold", command.threshold);
    IntOption(e, "cells", command.cells);
    command.bold = Option(e, "bold") != nullptr;
    TextOption(e, "hinting", command.hinting);
    TextOption(e, "ink", command.ink);
    TextOption(e, "background", command.background);
    TextOption(e, "paper", command.paper);
    std::ostringstream report;
    RunFontCommand(command, report);
  };
  tools.picture = [](const ManifestEntry& e, const fs::path& source, const fs::path& output) {
    ImageCommand command;
    command.input = source.string();
    command.output = output.string();
    TextOption(e, "key", command.key);
    TextOption(e, "matte", command.matte);
    command.noDither = Option(e, "nodither") != nullptr;
    std::ostringstream report;
    RunImageCommand(command, report);
  };
  tools.screen = [](const ManifestEntry& e, const fs::path& source, const fs::path& output) {
    ScreenCommand command;
    command.input = source.string();
    command.output = output.string();
    command.ansi = Option(e, "ansi") != nullptr;
    TextOption(e, "attribute", command.attribute);
    std::ostringstream report;
    RunScreenCommand(command, report);
  };
  tools.tune = [](const ManifestEntry&, const fs::path& source, const fs::path& output) {
    CompileTuneFile(source, output);
  };
  tools.pack = [](const std::vector<std::pair<std::string, fs::path>>& entries, const fs::path& pack) {
    CPackWriter writer;
    for (const auto& [name, file] : entries) writer.Add(name, ReadFileBytes(file));
    writer.Write(pack);
  };
  return tools;
}
