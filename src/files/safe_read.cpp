/*
 * Reads files for the tools only when they are regular files, and turns each failure into a
 * CFileError that names the file and the errno text. CInputFile opens once without blocking,
 * checks the kind through the open descriptor, and then reads by offset with pread, so no read
 * moves a shared file position. ReadFileBytes wraps it for a whole-file read. RegularFileProblem
 * gives the same kind of verdict as words, using stat and lstat without opening anything.
 */
#include "files/safe_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/file_error.h"
#include "files/shown.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const fs::path& file, const char* what, int error) {
  throw CFileError(Shown(file) + ": " + what + ": " + std::strerror(error));
}

}  // namespace

std::string FileKindName(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    default: return "not a regular file";
  }
}

std::string RegularFileProblem(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return {};
    return Shown(file) + " is " + FileKindName(st.st_mode) + ", not a regular file";
  }
  // errno is saved before lstat can overwrite it. ENOENT from stat while lstat succeeds means a
  // link to nothing.
  const int error = errno;
  if (error == ELOOP) return Shown(file) + " is a loop of symbolic links";
  if (error == ENOENT && ::lstat(file.c_str(), &st) == 0) {
    return Shown(file) + " is a symbolic link to nothing";
  }
  if (error == ENOENT) return Shown(file) + " does not exist";
  return Shown(file) + " cannot be reached: " + std::strerror(error);
}

CInputFile::CInputFile(const fs::path& file) : path(file) {
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
  fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Fail(file, "cannot open", errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    Fail(file, "cannot open", error);
  }
  // The kind is checked on the opened descriptor rather than by name, so the file checked is the
  // one read.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw CFileError(Shown(file) + ": is " + FileKindName(st.st_mode) + ", not a regular file; it is not read");
  }
  size = int64_t(st.st_size);
}

CInputFile::~CInputFile() { ::close(fd); }

void CInputFile::ReadAt(int64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, off_t(offset + int64_t(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(path, "cannot read", errno);
    // Zero bytes before out is full means the file is shorter than asked.
    if (n == 0) throw CFileError(Shown(path) + ": cannot read: the file ends early (it changed while read)");
    done += size_t(n);
  }
}

std::vector<uint8_t> CInputFile::ReadAll() const {
  // Reads up to the end, whatever the size said: a file may change while read.
  std::vector<uint8_t> bytes(size_t(size) + 1);
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(path, "cannot read", errno);
    if (n == 0) break;
    done += size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

std::vector<uint8_t> ReadFileBytes(const fs::path& file) { return CInputFile(file).ReadAll(); }
