// The tools that the build runs for each kind of resource: the converters,
// the tune compiler and the pack writer, with a manifest entry's options.
#include <optional>
#include <sstream>
#include <stdexcept>

#include "author/build.h"
#include "convert/commands.h"
#include "convert/freetype_font.h"
#include "files/safe_read.h"
#include "lib/number.h"
#include "lib/pack_writer.h"
#include "xm/tune_file.h"

namespace fs = std::filesystem;

namespace {

// Looks up a manifest option by key. It returns null when the entry lacks it, or else a pointer
// into the entry's own option map, which is valid only while the entry is.
const std::string* Option(const ManifestEntry& e, const char* key) {
  auto it = e.options.find(key);
  return it == e.options.end() ? nullptr : &it->second;
}

// A number option read into its range; the build names the manifest's line.
void IntOption(const ManifestEntry& e, const char* key, int low, int high, int& out) {
  const std::string* value = Option(e, key);
  // An absent option leaves `out` as it is, so the command's own default stands.
  if (value == nullptr) return;
  const std::optional<int> number = ReadWholeNumber(*value, low, high);
  // A value that is not a whole number in low..high throws with NumberProblem's one-line text, and
  // `out` is left untouched.
  if (!number) throw std::runtime_error(NumberProblem(key, *value, low, high));
  out = *number;
}

// A text option is copied as written, with no check; when it is absent the command's default
// stays.
void TextOption(const ManifestEntry& e, const char* key, std::string& out) {
  if (const std::string* value = Option(e, key)) out = *value;
}

}  // namespace

BuildTools DefaultBuildTools() {
  BuildTools tools;
  // Each tool fills a converter command from the source, the output and the entry's options, then
  // runs it. The converter's report goes to a local stream that is dropped, so a failure shows
  // only as a thrown exception.
  tools.font = [](const ManifestEntry& e, const fs::path& source, const fs::path& output, CodePage codePage) {
    FontCommand command;
    command.input = source.string();
    command.output = output.string();
    command.codePage = CodePageName(codePage);
    IntOption(e, "size", FONT_SIZE_MIN, FONT_SIZE_MAX, command.size);
    IntOption(e, "width", FONT_SIZE_MIN, FONT_SIZE_MAX, command.width);
    IntOption(e, "baseline", FONT_BASELINE_MIN, FONT_BASELINE_MAX, command.baseline);
    IntOption(e, "spacing", FONT_SPACING_MIN, FONT_SPACING_MAX, command.spacing);
    IntOption(e, "threshold", FONT_THRESHOLD_MIN, FONT_THRESHOLD_MAX, command.threshold);
    IntOption(e, "cells", FONT_TEXT_GLYPHS, FONT_ALL_GLYPHS, command.cells);
    // Flag options such as bold are on when the key is present, whatever value it has.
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
  // Tunes take no manifest options; only the source and output paths reach the compiler.
  tools.tune = [](const ManifestEntry&, const fs::path& source, const fs::path& output) {
    CompileTuneFile(source, output);
  };
  tools.pack = [](const std::vector<std::pair<std::string, fs::path>>& entries, const fs::path& pack) {
    CPackWriter writer;
    // Every file is read whole into memory first; a read that throws ends the lambda before Write,
    // so no pack is written.
    for (const auto& [name, file] : entries) writer.Add(name, ReadFileBytes(file));
    writer.Write(pack);
  };
  return tools;
}
