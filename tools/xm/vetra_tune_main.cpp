// vetra-tune: compiles a tune description into an XM module.
#include <CLI/CLI.hpp>

#include "xm/tune_command.h"

int main(int argc, char** argv) {
  CLI::App app{"Compiles a tune description into an XM module"};
  vetra::xm::TuneOptions options;
  vetra::xm::AddTuneOptions(app, options);
  CLI11_PARSE(app, argc, argv);
  return vetra::xm::RunTune(options);
}
