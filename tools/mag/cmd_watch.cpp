// vetra-mag watch: builds a magazine again whenever one of its sources
// changes (inotify), and may keep the reader open on it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <utility>

#include "author/build.h"
#include "files/safe_read.h"
#include "files/shown.h"
#include "lib/tool_error.h"
#include "mag/commands.h"

namespace fs = std::filesystem;

namespace {

struct WatchCommand {
  fs::path magazine;
  fs::path out;
  bool open = false;
  std::string reader;
};

// How long a build may go on after a request to stop: a step that takes
// longer is not waited for (what it writes is whole or absent, and the last
// good pack stays as it was).
constexpr unsigned STOP_WITHIN_SECONDS = 1;
// How long the reader that watch opened is given to end in order.
constexpr int READER_END_MS = 800;
// How often the magazine's folder is looked at while it is gone.
constexpr int GONE_POLL_MS = 250;

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t building = 0;
volatile pid_t openedReader = -1;

void OnStop(int) {
  stopRequested = 1;
  if (building != 0) alarm(STOP_WITHIN_SECONDS);
}

// A build still going a second after a request to stop: the reader watch
// opened is asked to end, and so is watch, at once.
void OnStopTimeUp(int) {
  if (openedReader > 0) kill(openedReader, SIGTERM);
  _exit(TOOL_DONE);
}

// The identity of a folder: its device and inode; {0, 0} when it is not there.
std::pair<dev_t, ino_t> FolderId(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {0, 0};
  return {st.st_dev, st.st_ino};
}

// An inotify descriptor that watches every folder of the magazine but the
// output folder and hidden ones.
class CSourceWatch {
 public:
  CSourceWatch(const fs::path& magazine, const fs::path& out)
      : root(magazine), rootId(FolderId(magazine)), out(fs::weakly_canonical(out)) {
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) throw CToolError("inotify cannot be started: " + std::string(std::strerror(errno)));
    Add(magazine);
  }
  ~CSourceWatch() { close(fd); }
  CSourceWatch(const CSourceWatch&) = delete;
  CSourceWatch& operator=(const CSourceWatch&) = delete;

  // Waits up to `ms` for anything to happen in the folders; true when it
  // did. New folders are watched as they appear; a source written, made,
  // moved or removed is remembered for TakeChanged.
  bool Wait(int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += ssize_t(sizeof(inotify_event) + e->len);
        auto folder = folders.find(e->wd);
        if (folder == folders.end()) continue;
        if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
          // The magazine's folder itself went: nothing in it is watched any more.
          if (folder->second == root) gone = true;
          if (e->mask & IN_DELETE_SELF) foldersRemoved = true;
          if (e->mask & IN_IGNORED) folders.erase(folder);
          continue;
        }
        const std::string name = e->len > 0 ? e->name : "";
        if (name.empty() || name[0] == '.' || name.ends_with('~')) continue;
        const fs::path path = folder->second / name;
        if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO))) Add(path);
        if (!(e->mask & IN_ISDIR)) changed = true;
      }
    }
    return true;
  }

  // Whether a source changed since the last call.
  bool TakeChanged() { return std::exchange(changed, false); }

  // How long all must be quiet before a build: longer while folders are
  // being removed (a whole tree goes file by file, the output folder, which
  // is not watched, among them), so that no build starts halfway.
  int QuietMs() { return std::exchange(foldersRemoved, false) ? 1000 : 100; }

  // Whether the folder watched is no longer the magazine's: removed, moved
  // away, or another folder made in its place.
  bool Gone() const { return gone || FolderId(root) != rootId; }

 private:
  void Add(const fs::path& folder) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(folder, ec);
    if (ec || real == out || (folder != root && folder.filename().string().starts_with("."))) return;
    const int wd = inotify_add_watch(fd, folder.c_str(),
                                     IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                                         IN_DELETE_SELF | IN_MOVE_SELF);
    if (wd < 0) return;
    folders[wd] = folder;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) Add(it->path());
    }
  }

  int fd = -1;
  fs::path root;
  std::pair<dev_t, ino_t> rootId;
  fs::path out;
  std::map<int, fs::path> folders;
  bool gone = false;
  bool changed = false;
  bool foldersRemoved = false;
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

// The reader that watch opened with --watch on the pack. It is asked to end
// when watch ends, however watch ends: in order here, or by the kernel when
// watch itself dies.
class CReaderProcess {
 public:
  CReaderProcess(const std::string& program, const fs::path& pack) {
    const pid_t parent = getpid();
    std::string packText = pack.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--watch"), packText.data(), nullptr};
    // The child writes why the program could not be run into the pipe; a
    // pipe closed by the program's start says it runs.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) Fail(program, errno);
    pid = fork();
    if (pid < 0) {
      const int error = errno;
      close(report[0]);
      close(report[1]);
      Fail(program, error);
    }
    if (pid == 0) {
      // Only calls that are safe after fork until the program is replaced.
      close(report[0]);
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      execvp(argv[0], argv);
      const int error = errno;
      if (write(report[1], &error, sizeof error) < 0) _exit(127);
      _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t n;
    do {
      n = read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == ssize_t(sizeof error)) {
      waitpid(pid, nullptr, 0);
      pid = -1;
      Fail(program, error);
    }
    openedReader = pid;
  }
  ~CReaderProcess() { End(); }
  CReaderProcess(const CReaderProcess&) = delete;
  CReaderProcess& operator=(const CReaderProcess&) = delete;

  // Whether the reader has ended by itself (closed by its user).
  bool Ended() {
    if (pid <= 0) return true;
    if (waitpid(pid, nullptr, WNOHANG) != pid) return false;
    Forget();
    return true;
  }

  // Asks the reader to end, gives it a moment to end in order, then ends it.
  void End() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int waited = 0; waited < READER_END_MS; waited += 10) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        Forget();
        return;
      }
      poll(nullptr, 0, 10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    Forget();
  }

 private:
  [[noreturn]] static void Fail(const std::string& program, int error) {
    throw CToolError("the reader " + Shown(std::string_view(program)) + " could not be started: " + std::strerror(error));
  }
  void Forget() {
    pid = -1;
    openedReader = -1;
  }
  pid_t pid = -1;
};

int Build(const WatchCommand& command) {
  BuildOptions options;
  options.magazine = command.magazine;
  options.out = command.out;
  options.stopRequested = [] { return stopRequested != 0; };
  building = 1;
  const int status = BuildMagazine(options, DefaultBuildTools(), std::cout, std::cerr);
  building = 0;
  alarm(0);
  if (stopRequested != 0) {
    std::cout << "watch: stopped; the last good pack stays\n";
  } else if (status == 0) {
    std::cout << "watch: " << Shown(command.out) << " is up to date\n";
  } else {
    std::cout << "watch: the build did not succeed; the last good pack stays\n";
  }
  std::cout.flush();
  return status;
}

void Say(const std::string& line) {
  std::cout << "watch: " << line << '\n';
  std::cout.flush();
}

void RunWatch(WatchCommand command) {
  std::error_code ec;
  if (!fs::is_directory(command.magazine, ec)) throw CUsageError(Shown(command.magazine) + " is not a folder");
  if (command.out.empty()) command.out = command.magazine / "out";
  auto watch = std::make_unique<CSourceWatch>(command.magazine, command.out);
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  stop.sa_flags = SA_RESTART;  // the waits for changes end on the signal all the same
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  struct sigaction timeUp {};
  timeUp.sa_handler = OnStopTimeUp;
  sigemptyset(&timeUp.sa_mask);
  sigaction(SIGALRM, &timeUp, nullptr);

  Build(command);
  if (stopRequested != 0) return;
  std::unique_ptr<CReaderProcess> reader;
  if (command.open) {
    const std::string program = command.reader.empty() ? ReaderProgram() : command.reader;
    reader = std::make_unique<CReaderProcess>(program, command.out);
    Say("the reader is open on " + Shown(command.out));
  }
  Say("watching " + Shown(command.magazine) + " (Ctrl+C to stop)");
  while (stopRequested == 0) {
    if (reader && reader->Ended()) break;  // the reader was closed
    if (!watch) {
      // The folder is gone: looked for until it is back.
      poll(nullptr, 0, GONE_POLL_MS);
      if (FolderId(command.magazine).second == 0) continue;
      watch = std::make_unique<CSourceWatch>(command.magazine, command.out);
      Say(Shown(command.magazine) + " is back");
      while (watch->Wait(watch->QuietMs()) && stopRequested == 0) {
      }
      watch->TakeChanged();
      if (!watch->Gone() && stopRequested == 0) Build(command);
      continue;
    }
    if (watch->Wait(250)) {
      // An editor writes a file in several steps, a folder is removed file
      // by file: wait until all is quiet.
      while (watch->Wait(watch->QuietMs()) && stopRequested == 0) {
      }
    }
    if (watch->Gone()) {
      watch.reset();
      Say(Shown(command.magazine) + " is gone; it is built again when it is back");
      continue;
    }
    if (watch->TakeChanged() && stopRequested == 0) Build(command);
  }
}

}  // namespace

void AddWatchCommand(CLI::App& app) {
  auto command = std::make_shared<WatchCommand>();
  CLI::App* cmd = app.add_subcommand("watch", "Build a magazine again whenever one of its sources changes");
  cmd->footer(
      "Builds MAGAZINE into OUT (default MAGAZINE/out), then again each time a file in the\n"
      "magazine's folders is written, printing what it made and each error as file:line.\n"
      "A build that fails leaves the last good pack in place. A MAGAZINE folder that is\n"
      "removed is waited for, and built again when it is back. With --open the reader is\n"
      "started with --watch on OUT: it reloads the pack when it changes, on the same page.\n"
      "Ends on Ctrl+C or SIGTERM (within a second, even during a build; the last good pack\n"
      "stays whole), or when the reader it opened is closed; the reader ends with it.");
  cmd->add_option("magazine", command->magazine, "The magazine's folder")->required();
  cmd->add_option("out", command->out, "The folder for the pack (default: MAGAZINE/out)");
  cmd->add_flag("--open", command->open, "Also start the reader on the magazine");
  cmd->add_option("--reader", command->reader, "The reader to start (default: vetra beside vetra-mag)");
  cmd->callback([command] { RunWatch(*command); });
}
