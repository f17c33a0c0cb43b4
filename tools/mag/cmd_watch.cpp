// vetra-mag watch: builds a magazine again whenever one of its sources
// changes (inotify), and may keep the reader open on it.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "author/build.h"
#include "files/safe_read.h"
#include "files/shown.h"
#include "lib/tool_error.h"
#include "mag/commands.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct WatchCommand {
  fs::path magazine;
  fs::path out;
  bool open = false;
  std::string reader;
};

volatile std::sig_atomic_t stopRequested = 0;

void OnStop(int) { stopRequested = 1; }

// An inotify descriptor that watches every folder of the magazine but the
// output folder and hidden ones.
class CSourceWatch {
 public:
  CSourceWatch(const fs::path& magazine, const fs::path& out) : out(fs::weakly_canonical(out)) {
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) throw CToolError("inotify cannot be started: " + std::string(std::strerror(errno)));
    Add(magazine);
  }
  ~CSourceWatch() { close(fd); }
  CSourceWatch(const CSourceWatch&) = delete;
  CSourceWatch& operator=(const CSourceWatch&) = delete;

  // Waits up to `ms` for a change; true when a source changed. New folders
  // are watched as they appear.
  bool Wait(int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    bool changed = false;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += ssize_t(sizeof(inotify_event) + e->len);
        const std::string name = e->len > 0 ? e->name : "";
        auto folder = folders.find(e->wd);
        if (folder == folders.end() || name.empty() || name[0] == '.' || name.ends_with('~')) continue;
        const fs::path path = folder->second / name;
        if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO))) Add(path);
        if (!(e->mask & IN_ISDIR)) changed = true;
      }
    }
    return changed;
  }

 private:
  void Add(const fs::path& folder) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(folder, ec);
    if (ec || real == out || folder.filename().string().starts_with(".")) return;
    const int wd = inotify_add_watch(fd, folder.c_str(),
                                     IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE);
    if (wd < 0) return;
    folders[wd] = folder;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) Add(it->path());
    }
  }

  int fd = -1;
  fs::path out;
  std::map<int, fs::path> folders;
};

// The reader beside vetra-mag (its build folder, or the same bin folder),
// else "vetra" from the PATH.
std::string ReaderProgram() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const fs::path& candidate : {self.parent_path() / "vetra", self.parent_path().parent_path() / "vetra"}) {
      if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
  }
  return "vetra";
}

int Build(const WatchCommand& command) {
  BuildOptions options;
  options.magazine = command.magazine;
  options.out = command.out;
  const int status = BuildMagazine(options, DefaultBuildTools(), std::cout, std::cerr);
  if (status == 0) {
    std::cout << "watch: " << Shown(command.out) << " is up to date\n";
  } else {
    std::cout << "watch: the build did not succeed; the last good pack stays\n";
  }
  std::cout.flush();
  return status;
}

void RunWatch(WatchCommand command) {
  std::error_code ec;
  if (!fs::is_directory(command.magazine, ec)) throw CUsageError(Shown(command.magazine) + " is not a folder");
  if (command.out.empty()) command.out = command.magazine / "out";
  CSourceWatch watch(command.magazine, command.out);
  struct sigaction stop{};
  stop.sa_handler = OnStop;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);

  Build(command);
  pid_t reader = -1;
  if (command.open) {
    const std::string program = command.reader.empty() ? ReaderProgram() : command.reader;
    const std::string pack = command.out.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--watch"),
                    const_cast<char*>(pack.c_str()), nullptr};
    if (posix_spawnp(&reader, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
      throw CToolError("the reader " + program + " could not be started");
    }
    std::cout << "watch: the reader is open on " << Shown(command.out) << '\n';
  }
  std::cout << "watch: watching " << Shown(command.magazine) << " (Ctrl+C to stop)\n";
  std::cout.flush();
  while (!stopRequested) {
    if (reader > 0) {
      int status = 0;
      if (waitpid(reader, &status, WNOHANG) == reader) break;  // the reader was closed
    }
    if (!watch.Wait(250)) continue;
    // An editor writes a file in several steps: let them settle.
    while (watch.Wait(100)) {
    }
    Build(command);
  }
  if (reader > 0 && stopRequested) {
    kill(reader, SIGTERM);
    waitpid(reader, nullptr, 0);
  }
}

}  // namespace

void AddWatchCommand(CLI::App& app) {
  auto command = std::make_shared<WatchCommand>();
  CLI::App* cmd = app.add_subcommand("watch", "Build a magazine again whenever one of its sources changes");
  cmd->footer(
      "Builds MAGAZINE into OUT (default MAGAZINE/out), then again each time a file in the\n"
      "magazine's folders is written, printing what it made and each error as file:line.\n"
      "A build that fails leaves the last good pack in place. With --open the reader is\n"
      "started with --watch on OUT: it reloads the pack when it changes, on the same page.\n"
      "Ends on Ctrl+C, or when the reader it opened is closed.");
  cmd->add_option("magazine", command->magazine, "The magazine's folder")->required();
  cmd->add_option("out", command->out, "The folder for the pack (default: MAGAZINE/out)");
  cmd->add_flag("--open", command->open, "Also start the reader on the magazine");
  cmd->add_option("--reader", command->reader, "The reader to start (default: vetra beside vetra-mag)");
  cmd->callback([command] { RunWatch(*command); });
}
