/*
 * Starts a test's programs and keeps track of them. Start resolves the program, builds every
 * argument, environment and path string before forking, then the child points its standard streams
 * at files and executes. The members pid and status are the shared state: pid is -1 when there is
 * no child or it has been reaped, and Reap is the one place that fills status. Running, Wait and
 * Stop all go through Reap, and Stop escalates from SIGTERM to SIGKILL. RunCommand wraps one run,
 * capturing standard output through a temporary file when asked.
 */
#include "e2e/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// The pointers point into `strings`, which must outlive them and not be resized; the trailing null
// ends the list as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  // Without PATH, these two folders are searched.
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry, as in "a::b", stands for the current folder.
    std::string full = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
  }
  return {};
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& drop) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    // The name is everything before the first '='; an entry without '=' is matched whole.
    for (const auto& d : drop) dropped = dropped || d == name;
    if (!dropped) env.push_back(entry);
  }
  return env;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool ChildProcess::Start(const ChildOptions& o, std::string& why) {
  // A child still running from an earlier Start is stopped and reaped first.
  Stop();
  if (o.argv.empty()) {
    why = "no program";
    return false;
  }
  std::string program = FindProgram(o.argv[0]);
  if (program.empty()) {
    why = o.argv[0] + " not found on PATH (scripts/setup.sh installs it)";
    return false;
  }
  // Everything the child needs is made before the fork: after it, the child
  // only opens, duplicates and executes.
  std::vector<std::string> args = o.argv;
  std::vector<std::string> env = o.env;
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  std::string folder = o.folder.string();
  std::string out = o.out.empty() ? "/dev/null" : o.out.string();
  std::string err = o.err.empty() ? "/dev/null" : o.err.string();

  pid_t parent = getpid();
  pid_t child = fork();
  if (child < 0) {
    why = "fork failed";
    return false;
  }
  if (child == 0) {
    // Ends with the test, however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before prctl took effect; a changed parent pid catches that case.
    if (getppid() != parent) _exit(126);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int o1 = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int o2 = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Setup failures exit with 126 and a failed execve with 127, so the status tells them apart.
    if (in < 0 || o1 < 0 || o2 < 0) _exit(126);
    for (const auto& [ours, theirs] : o.fds) {
      // The same number on both sides only clears close-on-exec so the descriptor survives execve;
      // otherwise dup2 copies it across.
      if (ours == theirs ? fcntl(ours, F_SETFD, 0) < 0 : dup2(ours, theirs) < 0) _exit(126);
    }
    dup2(in, 0);
    dup2(o1, 1);
    dup2(o2, 2);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  pid = child;
  status = -1;
  return true;
}

bool ChildProcess::Reap(bool block) {
  if (pid < 0) return true;
  int s = 0;
  pid_t r = waitpid(pid, &s, block ? 0 : WNOHANG);
  if (r == 0) return false;
  if (r == pid) {
    // For example, a child ended by SIGTERM (15) gets status 143.
    status = WIFEXITED(s) ? WEXITSTATUS(s) : WIFSIGNALED(s) ? 128 + WTERMSIG(s) : -1;
  }
  // If waitpid fails, the child is still counted as ended, with status -1.
  pid = -1;
  return true;
}

bool ChildProcess::Running() { return !Reap(false); }

bool ChildProcess::Wait(std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!Reap(false)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  // A child that has already ended is only reaped, never signalled.
  if (pid < 0 || Reap(false)) return;
  kill(pid, SIGTERM);
  if (Wait(grace)) return;
  kill(pid, SIGKILL);
  Reap(true);
}

int RunCommand(const ChildOptions& options, std::chrono::milliseconds limit, std::string* out) {
  ChildOptions o = options;
  std::filesystem::path capture;
  if (out != nullptr && o.out.empty()) {
    std::string name = (std::filesystem::temp_directory_path() / "vetra-e2e-out-XXXXXX").string();
    // mkstemp creates the file; it is closed again so the child can open it by name.
    int fd = mkstemp(name.data());
    if (fd < 0) return -1;
    close(fd);
    capture = name;
    o.out = capture;
  }
  ChildProcess child;
  std::string why;
  int result = -1;
  if (child.Start(o, why)) {
    // A timeout leaves result at -1, and Stop then ends the child.
    if (child.Wait(limit)) result = child.Status();
    child.Stop();
  }
  if (!capture.empty()) {
    *out = ReadWholeFile(capture);
    std::error_code ignored;
    // Removal failures are ignored rather than thrown.
    std::filesystem::remove(capture, ignored);
  }
  return result;
}
