// vetra-mag tune: a tune description (text) to an XM module with
// synthesised instruments.
#include <filesystem>
#include <memory>

#include "mag/commands.h"
#include "xm/tune_file.h"

namespace {

struct TuneCommand {
  std::filesystem::path input;   // the .tune file
  std::filesystem::path output;  // the .xm file; empty: the input's name with .xm
};

void RunTune(const TuneCommand& command) {
  std::filesystem::path output = command.output;
  if (output.empty()) output = std::filesystem::path(command.input).replace_extension(".xm");
  CompileTuneFile(command.input, output);
}

}  // namespace

void AddTuneCommand(CLI::App& app) {
  auto command = std::make_shared<TuneCommand>();
  CLI::App* cmd = app.add_subcommand("tune", "Compile a tune description into an XM module");
  cmd->add_option("tune", command->input, "Tune description to compile (.tune)")->required();
  cmd->add_option("-o,--output", command->output, "XM file to write (default: the tune's name with .xm)");
  cmd->footer("The tune language: docs/tunes.md.");
  cmd->callback([command] { RunTune(*command); });
}
