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
  // When the file was last written, with its size, as one value that changes
  // whenever it is written again (DOS's file date and time, finer); -1 when
  // the name names no file.
  int64_t Stamp(const char* name);

  // Lets the folder `name` of the current directory stand for the host
  // folder `target`, as DOS's JOIN does: names under it are looked up, and
  // kept, beneath `target`. One such folder at a time.
  void Join(const std::string& name, const std::filesystem::path& target) {
    joinedName = name;
    joinedTarget = target;
  }

  // Lets the DOS name `name` (the whole name, letter case ignored) stand for
  // the host file `target`, a path relative to the current directory, as a
  // pack under another name stands for the one the program opens. Opening
  // it never leaves the current directory either: a target that is absolute
  // or climbs with ".." names nothing. One such name at a time; an empty
  // name removes it.
  void Alias(const std::string& name, const std::filesystem::path& target) {
    aliasName = name;
    aliasTarget = target;
  }

  // The host path that a DOS name stands for: each component matched
  // exactly, else without regard to letter case. Empty when it names nothing.
  // Opening it never leaves the current (or joined) folder.
  std::filesystem::path Resolve(const char* name) const;

 private:
  // Splits what `name` stands for into the folder it must stay beneath and
  // the path below it. False when it names nothing.
  bool Locate(const char* name, std::filesystem::path& base, std::filesystem::path& relative) const;

  std::filesystem::path root;
  std::string joinedName;
  std::filesystem::path joinedTarget;
  std::string aliasName;
  std::filesystem::path aliasTarget;
  std::vector<int> descriptors;  // handle -> host descriptor, -1 when free
};
