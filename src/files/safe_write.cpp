#include "files/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "files/safe_read.h"
#include "files/file_error.h"
#include "files/shown.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* TEMPORARY_PREFIX = ".vetra-mag-";
constexpr int TEMPORARY_TRIES = 16;

[[noreturn]] void Fail(const fs::path& file, const std::string& what, int error) {
  throw CFileError(Shown(file) + ": cannot write: " + what + std::strerror(error));
}

// A descriptor, closed when it goes.
class CDescriptor {
 public:
  explicit CDescriptor(int fd = -1) : fd(fd) {}
  ~CDescriptor() { Close(); }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  int Get() const { return fd; }
  void Reset(int newFd) {
    Close();
    fd = newFd;
  }
  // 0, or the error of closing.
  int Close() {
    if (fd < 0) return 0;
    const int result = ::close(fd);
    fd = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd;
};

// Where the bytes go in the end.
struct Target {
  fs::path folder;       // the folder the file is (or will be) in
  std::string name;      // its name there
  bool exists = false;
  struct stat st {};     // when it exists
};

// The file `file` names, with links followed; refuses what is no regular file.
Target Resolve(const fs::path& file) {
  Target target;
  fs::path real = file;
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      char* resolved = ::realpath(file.c_str(), nullptr);
      if (resolved == nullptr) {
        if (errno == ENOENT) {
          throw CFileError(Shown(file) + ": is a link to nothing; it is not replaced");
        }
        Fail(file, "cannot follow the link: ", errno);
      }
      real = resolved;
      std::free(resolved);
      if (::stat(real.c_str(), &st) != 0) Fail(file, "", errno);
    }
    if (!S_ISREG(st.st_mode)) {
      throw CFileError(Shown(file) + ": is " + FileKindName(st.st_mode) +
                       ", not a regular file; it is not replaced");
    }
    target.exists = true;
    target.st = st;
  } else if (errno != ENOENT) {
    Fail(file, "", errno);
  }
  target.name = real.filename().string();
  if (target.name.empty() || target.name == "." || target.name == "..") {
    throw CFileError(Shown(file) + ": names a folder, not a file");
  }
  target.folder = real.parent_path();
  if (target.folder.empty()) target.folder = ".";
  return target;
}

std::string TemporaryName() {
  static std::random_device device;
  static const char DIGITS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = TEMPORARY_PREFIX;
  for (int i = 0; i < 10; ++i) name += DIGITS[device() % (sizeof DIGITS - 1)];
  return name;
}

// Writes all of `bytes`, through short writes and interruptions; 0 or the error.
int WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += size_t(n);
  }
  return 0;
}

// A write past RLIMIT_FSIZE would end the process with SIGXFSZ; ignored, the
// write fails with EFBIG and is reported like any other failure.
void IgnoreFileSizeSignal() {
  static const bool ignored = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

// One attempt at the whole write, with an unnamed temporary file or a named
// one. False (the target untouched, nothing left behind) when the file
// system cannot give or name an unnamed one.
bool WriteThrough(const fs::path& file, const Target& target, std::span<const uint8_t> bytes, bool unnamed) {
  CDescriptor folder(::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) Fail(file, "its folder " + Shown(target.folder) + ": ", errno);

  std::string name;  // the temporary file's name, once it has one
  bool named = false;
  // Removes the named temporary file unless it has been renamed.
  struct CCleanup {
    int folder;
    const std::string& name;
    bool& named;
    ~CCleanup() {
      if (named) ::unlinkat(folder, name.c_str(), 0);
    }
  } cleanup{folder.Get(), name, named};

  CDescriptor out;
  if (unnamed) {
    out.Reset(::openat(folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (out.Get() < 0) {
      if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
      Fail(file, "", errno);
    }
  } else {
    for (int i = 0; i < TEMPORARY_TRIES && out.Get() < 0; ++i) {
      name = TemporaryName();
      const int fd = ::openat(folder.Get(), name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) Fail(file, "", errno);
      out.Reset(fd);
      named = true;
    }
    if (out.Get() < 0) Fail(file, "no free temporary name: ", EEXIST);
  }

  if (int error = WriteAll(out.Get(), bytes)) Fail(file, "", error);
  if (target.exists) {
    if (::fchmod(out.Get(), target.st.st_mode & 07777) != 0) Fail(file, "", errno);
    // The owner too, where this user may give it (root, or a group of its own);
    // where it may not, the file is this user's, as any file it makes.
    [[maybe_unused]] const int owned = ::fchown(out.Get(), target.st.st_uid, target.st.st_gid);
  }
  if (::fsync(out.Get()) != 0) Fail(file, "", errno);

  if (unnamed) {
    // A name for the file, for the rename: through the descriptor where this
    // process may (AT_EMPTY_PATH), else through /proc.
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", out.Get());
    for (int i = 0; i < TEMPORARY_TRIES && !named; ++i) {
      name = TemporaryName();
      if (::linkat(out.Get(), "", folder.Get(), name.c_str(), AT_EMPTY_PATH) == 0 ||
          ::linkat(AT_FDCWD, proc, folder.Get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        named = true;
      } else if (errno != EEXIST) {
        return false;  // neither way works here: the next attempt takes a named file
      }
    }
    if (!named) Fail(file, "no free temporary name: ", EEXIST);
  }
  if (int error = out.Close()) Fail(file, "", error);
  if (::renameat(folder.Get(), name.c_str(), folder.Get(), target.name.c_str()) != 0) Fail(file, "", errno);
  named = false;
  // The rename itself on the disk; a failure here loses nothing written.
  ::fsync(folder.Get());
  return true;
}

}  // namespace

void WriteFileBytes(const fs::path& file, std::span<const uint8_t> bytes, WriteTemporary temporary) {
  IgnoreFileSizeSignal();
  const Target target = Resolve(file);
  if (temporary == WriteTemporary::UNNAMED_FIRST && WriteThrough(file, target, bytes, true)) return;
  WriteThrough(file, target, bytes, false);
}

void WriteFileText(const fs::path& file, std::string_view text) {
  WriteFileBytes(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}
