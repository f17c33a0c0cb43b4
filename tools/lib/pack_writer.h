// Writing packs. Two layers:
// - EncodePack lays out directory records and blocks exactly as given, with
//   no checks: the format itself, also for making damaged packs on purpose.
// - CPackWriter is what authors use: names checked, entries sorted by name
//   (letter case ignored) so that the same inputs give the same bytes, each
//   entry LZO1X-999-compressed where that saves bytes and stored plain
//   otherwise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One entry as it goes into the file: the directory fields and the block.
struct PackRecord {
  std::string name;  // its first 12 bytes are written, NUL-padded
  int32_t flags = 0;
  int32_t size = 0;
  int32_t packedSize = 0;
  std::vector<uint8_t> block;
};

// Count, directory and blocks, in the order given.
std::vector<uint8_t> EncodePack(std::span<const PackRecord> records);

// The whole of `bytes` as one LZO1X-999 stream.
std::vector<uint8_t> CompressLzo1x999(std::span<const uint8_t> bytes);

// Why `name` cannot name a resource in a pack, or empty when it can: it must
// have 1 to 12 characters and be a plain file name (PlainNameProblem), since
// the reader also looks names up in data/ and unpacking writes them as files.
std::string ResourceNameProblem(std::string_view name);

class CPackWriter {
 public:
  struct Entry {
    std::string name;
    int32_t size;  // bytes of the resource
    bool compressed;
    std::vector<uint8_t> block;  // as stored
  };

  // Adds a resource. CToolError when the name cannot name a resource, when
  // an entry of that name (letter case ignored) is already there, or when
  // the bytes are empty (the reader takes an empty resource for a missing
  // one) or too many for the format.
  void Add(std::string_view name, std::span<const uint8_t> bytes);
  // Adds a resource stored plain, whatever LZO1X would save.
  void AddPlain(std::string_view name, std::span<const uint8_t> bytes);

  // The entries in the order they are written.
  std::span<const Entry> Entries() const { return entries; }
  // The pack's bytes. CToolError when it would pass 2 GiB.
  std::vector<uint8_t> Build() const;
  // Build into `file`.
  void Write(const std::filesystem::path& file) const;

 private:
  void Insert(std::string_view name, std::span<const uint8_t> bytes, bool mayCompress);
  std::vector<Entry> entries;  // sorted by name, letter case ignored
};
