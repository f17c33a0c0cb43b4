// The "tune" command: compiles a tune description file into an XM file.
// Kept apart from main() so that another program can offer it as one of
// its subcommands.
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

// Runs the command: returns the process status (0 done, 1 failed) after
// printing what failed on standard error.
int RunTune(const TuneOptions& options);

}  // namespace vetra::xm
