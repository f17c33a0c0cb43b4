// Programs that a test starts: run in a folder of its choice with an
// environment of its choice, standard input from /dev/null, standard output
// and error into files; waited for with a time limit, and always stopped and
// reaped when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ChildOptions {
  std::vector<std::string> argv;  // argv[0] is found on PATH when it has no slash
  std::vector<std::string> env;   // NAME=value
  std::filesystem::path folder;   // empty: the test's own
  std::filesystem::path out;      // empty: /dev/null
  std::filesystem::path err;      // empty: /dev/null
  // Descriptors of this process given to the child as (ours, theirs).
  std::vector<std::pair<int, int>> fds;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const ChildOptions& options, std::string& why);
  // True once the child has ended, waiting for it at most `limit`.
  bool Wait(std::chrono::milliseconds limit);
  bool Running();
  // The exit status once ended; 128 + the signal's number when killed.
  int Status() const { return status; }
  pid_t Pid() const { return pid; }
  // Asks the child to end (SIGTERM), then kills it after `grace`.
  void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

 private:
  bool Reap(bool block);
  pid_t pid = -1;
  int status = -1;
};

// The environment of this process, less the variables named in `drop`.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& drop);

// The program's path: `name` itself when it holds a slash, else the first
// executable of that name on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

// Runs a short command to its end, at most `limit`; its status, or -1 when it
// could not start or had to be stopped. Its standard output in `out`.
int RunCommand(const ChildOptions& options, std::chrono::milliseconds limit, std::string* out = nullptr);

std::string ReadWholeFile(const std::filesystem::path& path);
