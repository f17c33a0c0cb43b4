// DOS file access on the host's file system: read-only binary files, names
// relative to the current directory, backslash as separator and letter case
// ignored, as DOS does it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class DosFiles {
 public:
  DosFiles();
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // The DOS process's current directory (the host's, unless set).
  void SetCurrentDirectory(const std::filesystem::path& dir) { root = dir; }
  const std::filesystem::path& CurrentDirectory() const { return root; }

  int Open(const char* name);
  int32_t Read(int handle, void* buffer, int32_t count);
  int Seek(int handle, int32_t position);
  int32_t Length(int handle);
  void Close(int handle);
  void CloseAll();
  size_t OpenCount() const;

  // The host path that a DOS name stands for: each component matched
  // exactly, else without regard to letter case. Empty when it names nothing.
  std::filesystem::path Resolve(const char* name) const;

 private:
  std::filesystem::path root;
  std::vector<int> descriptors;  // handle -> host descriptor, -1 when free
};
