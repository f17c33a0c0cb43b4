#include "machine/dos_files.h"

#include <fcntl.h>
#ifdef __linux__
#include <linux/openat2.h>
#endif
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

DosFiles::DosFiles() : root(".") {}

DosFiles::~DosFiles() { CloseAll(); }

bool DosFiles::Locate(const char* name, fs::path& base, fs::path& relative) const {
  if (name == nullptr || *name == '\0') return false;
  base = root;
  relative.clear();
  if (!aliasName.empty() && strcasecmp(name, aliasName.c_str()) == 0) {
    relative = aliasTarget;  // kept beneath the current directory by the open
    return !relative.empty();
  }
  bool first = true;
  std::string part;
  auto step = [&](const std::string& component) -> bool {
    if (component.empty() || component == ".") return true;
    bool joinedHere = first && !joinedName.empty() && strcasecmp(component.c_str(), joinedName.c_str()) == 0;
    first = false;
    if (joinedHere) {
      base = joinedTarget;
      return true;
    }
    if (component == "..") {
      relative /= "..";
      return true;
    }
    std::error_code ec;
    fs::path exact = base / relative / component;
    if (fs::exists(exact, ec)) {
      relative /= component;
      return true;
    }
    for (const auto& entry : fs::directory_iterator(base / relative, ec)) {
      std::string candidate = entry.path().filename().string();
      if (strcasecmp(candidate.c_str(), component.c_str()) == 0) {
        relative /= candidate;
        return true;
      }
    }
    return false;
  };
  for (const char* p = name;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (!step(part)) return false;
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  return !relative.empty();
}

fs::path DosFiles::Resolve(const char* name) const {
  fs::path base;
  fs::path relative;
  if (!Locate(name, base, relative)) return {};
  return base / relative;
}

namespace {

// Opens `relative` beneath the folder `dirfd` without ever leaving it: no
// "..", absolute path or symbolic link may take the open outside, while a
// link that stays inside is followed. The kernel checks that as it resolves
// (openat2 with RESOLVE_BENEATH); where it cannot, each component is opened
// in turn without following links.
int OpenBeneath(int dirfd, const fs::path& relative, int flags) {
  if (relative.is_absolute()) {
    errno = EXDEV;  // never beneath anything
    return -1;
  }
#ifdef __linux__
  open_how how{};
  how.flags = uint64_t(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = ::syscall(SYS_openat2, dirfd, relative.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return int(fd);
#endif

  int at = ::dup(dirfd);
  if (at < 0) return -1;
  auto it = relative.begin();
  while (at >= 0 && it != relative.end()) {
    fs::path component = *it++;
    if (component == "..") {
      ::close(at);
      errno = EXDEV;
      return -1;
    }
    bool last = it == relative.end();
    int next = ::openat(at, component.c_str(),
                        last ? flags | O_NOFOLLOW : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(at);
    at = next;
  }
  return at;
}

}  // namespace

int DosFiles::Open(const char* name) {
  fs::path base;
  fs::path relative;
  if (!Locate(name, base, relative)) return -1;
  int dirfd = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return -1;
  // Opened first, then looked at: what is checked is what is read, even if
  // the name is swapped meanwhile. O_NONBLOCK keeps a FIFO or device from
  // holding the open; anything but a regular file is then refused.
  int fd = OpenBeneath(dirfd, relative, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  ::close(dirfd);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  for (size_t i = 0; i < descriptors.size(); ++i) {
    if (descriptors[i] < 0) {
      descriptors[i] = fd;
      return int(i) + 5;  // DOS gives handles 0 to 4 to the standard devices
    }
  }
  descriptors.push_back(fd);
  return int(descriptors.size()) + 4;
}

static int Descriptor(const std::vector<int>& descriptors, int handle) {
  int i = handle - 5;
  if (i < 0 || size_t(i) >= descriptors.size()) return -1;
  return descriptors[size_t(i)];
}

int32_t DosFiles::Read(int handle, void* buffer, int32_t count) {
  int fd = Descriptor(descriptors, handle);
  if (fd < 0 || count < 0) return -1;
  int32_t total = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (total < count) {
    ssize_t n = ::read(fd, out + total, size_t(count - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    total += int32_t(n);
  }
  return total;
}

int DosFiles::Seek(int handle, int32_t position) {
  int fd = Descriptor(descriptors, handle);
  if (fd < 0 || position < 0) return -1;
  return ::lseek(fd, position, SEEK_SET) < 0 ? -1 : 0;
}

int32_t DosFiles::Length(int handle) {
  int fd = Descriptor(descriptors, handle);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0) return -1;
  // A file longer than a 32-bit length can say reads as INT32_MAX bytes
  // long: it is there, and readers that cap what they take refuse it.
  return st.st_size > INT32_MAX ? INT32_MAX : int32_t(st.st_size);
}

void DosFiles::Close(int handle) {
  int fd = Descriptor(descriptors, handle);
  if (fd < 0) return;
  ::close(fd);
  descriptors[size_t(handle - 5)] = -1;
}

void DosFiles::CloseAll() {
  for (int& fd : descriptors) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

size_t DosFiles::OpenCount() const {
  size_t n = 0;
  for (int fd : descriptors) n += fd >= 0;
  return n;
}

int64_t DosFiles::Stamp(const char* name) {
  const int handle = Open(name);
  if (handle < 0) return -1;
  struct stat info {};
  const bool known = ::fstat(Descriptor(descriptors, handle), &info) == 0;
  Close(handle);
  if (!known) return -1;
  return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec + int64_t(info.st_size) * 7919;
}
