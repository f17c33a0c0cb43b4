// Running a program as its users do, from a folder of their choosing, with
// what it writes to standard output and standard error caught.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct CommandResult {
  int status;  // the exit status; -1 when the program did not exit
  std::string out;
  std::string err;
};

// The whole contents of `file`; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& file);

// Runs `program` with `args` in the folder `cwd`, each word quoted for the shell.
CommandResult RunCommand(const std::filesystem::path& program, const std::filesystem::path& cwd,
                         const std::vector<std::string>& args);
