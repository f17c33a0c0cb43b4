// Reading packs on the host, for listing, unpacking and checks. Stricter
// than the viewer's store: a pack whose directory or blocks do not fit its
// file is refused as a whole, with a message naming the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/safe_read.h"

struct PackListing {
  std::string name;  // up to its NUL terminator, at most 12 characters
  bool compressed;
  int32_t size;        // bytes of the resource
  int32_t storedSize;  // bytes of its block in the file
  int64_t offset;      // where its block begins
};

class CPackReader {
 public:
  // Reads the directory of `file`. CToolError naming the file when it cannot
  // be read or is not a well-formed pack.
  explicit CPackReader(const std::filesystem::path& file);

  std::span<const PackListing> Entries() const { return entries; }
  // The unpacked bytes of entry `index`. CToolError naming the file and the
  // entry when its block cannot be read or unpacked to its size.
  std::vector<uint8_t> Read(size_t index);
  const std::filesystem::path& File() const { return file.Path(); }

 private:
  [[noreturn]] void Fail(const std::string& why) const;
  CInputFile file;
  std::vector<PackListing> entries;
};

