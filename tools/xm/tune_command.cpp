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

int RunTune(const TuneOptions& options) {
  std::ifstream in(options.input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the file\n", options.input.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> bytes;
  std::string error;
  const std::string fileName = std::filesystem::path(options.input).filename().string();
  if (!BuildTune(text, fileName, bytes, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::string output = options.output;
  if (output.empty()) output = std::filesystem::path(options.input).replace_extension(".xm").string();
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write the file\n", output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace vetra::xm
