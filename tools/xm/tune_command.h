// The "tune" command: compiles a tune description file into an XM file.
// Kept apart from main() so that another program can offer it as one of
// its subcommands:
//
//   auto options = std::make_shared<vetra::xm::TuneOptions>();
//   CLI::App* cmd = app.add_subcommand("tune", "Compile a tune into an XM module");
//   vetra::xm::AddTuneOptions(*cmd, *options);
//   cmd->callback([options] {
//     std::string error;
//     if (!vetra::xm::CompileTuneFile(*options, error)) throw SomeError(error);
//   });
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace vetra::xm {

struct TuneOptions {
  std::string input;   // the .tune file
  std::string output;  // the .xm file; empty: the input's name with .xm
};

// Declares the command's arguments on `app`, filling `options` when parsed.
void AddTuneOptions(CLI::App& app, TuneOptions& options);

// Reads the tune, compiles it and writes the module. Returns 1, or 0 with
// `error` set to one line naming the file (and line) concerned.
int CompileTuneFile(const TuneOptions& options, std::string& error);

// CompileTuneFile for a main(): returns the process status (0 done,
// 1 failed) after printing what failed on standard error.
int RunTune(const TuneOptions& options);

}  // namespace vetra::xm
