// The one door through which the tools read files. Only regular files are
// read: a FIFO, a device, a socket or a folder is refused without a single
// byte being read from it (a FIFO would block, a device never ends), and
// every failure names the file and its cause.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// An open regular file, read by offset.
class CInputFile {
 public:
  // Opens `file` (following links) without blocking and refuses it unless it
  // is a regular file. CFileError naming it and the cause.
  explicit CInputFile(const std::filesystem::path& file);
  ~CInputFile();
  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;

  // Its size when it was opened.
  int64_t Size() const { return size; }
  // Fills `out` from `offset`. CFileError naming the file and the cause
  // when it cannot, or when the file ends first.
  void ReadAt(int64_t offset, std::span<uint8_t> out) const;
  // Everything from the start to the end of the file.
  std::vector<uint8_t> ReadAll() const;
  const std::filesystem::path& Path() const { return path; }

 private:
  std::filesystem::path path;
  int fd = -1;
  int64_t size = 0;
};

// The file's bytes; CFileError naming it when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);

// What a file of this st_mode is, for a message ("a folder", "a FIFO", ...).
std::string FileKindName(unsigned mode);

// Why `file` cannot be read as a regular file, as words after its name
// ("x does not exist", "x is a folder, not a regular file", "x is a loop of
// symbolic links"); empty when it is one. Nothing is opened.
std::string RegularFileProblem(const std::filesystem::path& file);

