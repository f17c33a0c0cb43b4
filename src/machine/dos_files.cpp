#include "machine/dos_files.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

DosFiles::DosFiles() : root(".") {}

DosFiles::~DosFiles() { CloseAll(); }

fs::path DosFiles::Resolve(const char* name) const {
  if (name == nullptr || *name == '\0') return {};
  fs::path path = root;
  std::string part;
  auto step = [&](const std::string& component) -> bool {
    if (component.empty() || component == ".") return true;
    if (component == "..") {
      path /= "..";
      return true;
    }
    std::error_code ec;
    fs::path exact = path / component;
    if (fs::exists(exact, ec)) {
      path = exact;
      return true;
    }
    for (const auto& entry : fs::directory_iterator(path, ec)) {
      std::string candidate = entry.path().filename().string();
      if (strcasecmp(candidate.c_str(), component.c_str()) == 0) {
        path = entry.path();
        return true;
      }
    }
    return false;
  };
  for (const char* p = name;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (!step(part)) return {};
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  return path;
}

int DosFiles::Open(const char* name) {
  fs::path path = Resolve(name);
  if (path.empty()) return -1;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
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
  if (::fstat(fd, &st) != 0 || st.st_size > INT32_MAX) return -1;
  return int32_t(st.st_size);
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
