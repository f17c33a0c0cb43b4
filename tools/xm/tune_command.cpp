/*
 * Command-line front end for compiling one tune. AddTuneOptions declares the CLI11 arguments.
 * CompileTuneFile reads the input whole, passes its text and bare file name to BuildTune, and
 * writes the resulting bytes, reporting failure as 0 with an error string. RunTune turns that
 * result into a message on standard error and an exit status.
 */
#include "xm/tune_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "xm/tune_compiler.h"

namespace vetra::xm {

void AddTuneOptions(CLI::App& app, TuneOptions& options) {
  app.add_option("tune", options.input, "Tune description to compile (.tune)")->required();
  app.add_option("-o,--output", options.output, "XM file to write (default: the tune's name with .xm)");
}

int CompileTuneFile(const TuneOptions& options, std::string& error) {
  std::ifstream in(options.input, std::ios::binary);
  if (!in) {
    error = options.input + ": cannot read the file";
    return 0;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> bytes;
  const std::string fileName = std::filesystem::path(options.input).filename().string();
  if (!BuildTune(text, fileName, bytes, error)) return 0;
  std::string output = options.output;
  // With no -o, the output sits beside the input, so songs/intro.tune is written as
  // songs/intro.xm.
  if (output.empty()) output = std::filesystem::path(options.input).replace_extension(".xm").string();
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream is closed before its state is tested, so a failure while flushing buffered bytes is
  // also reported.
  out.close();
  if (!out) {
    error = output + ": cannot write the file";
    return 0;
  }
  return 1;
}

int RunTune(const TuneOptions& options) {
  std::string error;
  if (CompileTuneFile(options, error)) return 0;
  std::fprintf(stderr, "vetra-tune: %s\n", error.c_str());
  return 1;
}

}  // namespace vetra::xm
