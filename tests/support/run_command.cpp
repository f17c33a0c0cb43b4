/*
 * Runs a program through the shell from a chosen folder. Its standard output and standard error go
 * to two files in a TempDir, and Slurp reads them back after std::system returns. The capture
 * folder is removed when RunCommand returns.
 */
#include "support/run_command.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/headless.h"

std::string Slurp(const std::filesystem::path& file) {
  // A file that cannot be opened gives an empty stream, so the result is an empty string.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

CommandResult RunCommand(const std::filesystem::path& program, const std::filesystem::path& cwd,
                         const std::vector<std::string>& args) {
  TempDir capture;
  // Every word, including the folder and the program, is wrapped in single quotes so that spaces
  // and shell characters reach the program as they are.
  std::string command = "cd '" + cwd.string() + "' && '" + program.string() + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command +=
      " >'" + (capture.Path() / "out").string() + "' 2>'" + (capture.Path() / "err").string() + "'";
  const int raw = std::system(command.c_str());
  // A program stopped by a signal does not count as exited, so it gives -1. Both captures are read
  // before the TempDir is destroyed.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(capture.Path() / "out"), Slurp(capture.Path() / "err")};
}
