// The pack file's layout, shared by the resource store and the tools that
// write and list packs. All integers are 32-bit little-endian signed:
//   offset 0        entry count N
//   offset 4        N directory entries of 24 bytes each
//   offset 4 + 24N  each entry's block, in directory order, without gaps
// An entry: name (12 bytes, NUL-terminated when shorter), flags (bit 0 of
// its first byte: the block is LZO1X-compressed), size (bytes unpacked),
// packedSize (bytes stored, when compressed).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "format/byte_reader.h"
#include "format/byte_writer.h"

inline constexpr int32_t PACK_COMPRESSED = 1;
inline constexpr int RESOURCE_NAME_LENGTH = 12;

// One directory entry of the pack, as read from its 24 bytes.
struct PackEntry {
  char name[RESOURCE_NAME_LENGTH];  // not NUL-terminated when 12 characters long
  int32_t flags;
  int32_t size;        // bytes after unpacking
  int32_t packedSize;  // bytes stored, when compressed
};

namespace pack {

// The pack's file name in the magazine's folder, and the folder beside it
// whose files stand in for what the pack lacks (or for all, with no pack).
inline constexpr char FILE_NAME[] = "vetra2.dat";
inline constexpr char DATA_FOLDER[] = "data";

inline constexpr int32_t COUNT_BYTES = 4;
inline constexpr int32_t ENTRY_BYTES = 24;
// LZO1X gives at most 255 bytes for each packed byte (the longest run comes
// from a chain of zero length bytes, 255 each), so an entry claiming more
// is damaged.
inline constexpr int64_t MAX_EXPANSION = 255;

// The entry count from the pack's first COUNT_BYTES bytes; false when
// `bytes` is shorter.
inline bool LoadCount(std::span<const uint8_t> bytes, int32_t& count) {
  return CByteReader(bytes).ReadS32(0, count);
}

// An entry from its ENTRY_BYTES bytes; false when `bytes` is shorter.
inline bool LoadEntry(std::span<const uint8_t> bytes, PackEntry& entry) {
  CByteReader reader(bytes);
  if (!reader.Holds(0, ENTRY_BYTES)) return false;
  std::memcpy(entry.name, bytes.data(), RESOURCE_NAME_LENGTH);
  entry.flags = reader.S32(12);
  entry.size = reader.S32(16);
  entry.packedSize = reader.S32(20);
  return true;
}

// Appends the entry's ENTRY_BYTES bytes.
inline void AppendEntry(std::vector<uint8_t>& out, const PackEntry& entry) {
  out.insert(out.end(), entry.name, entry.name + RESOURCE_NAME_LENGTH);
  AppendS32(out, entry.flags);
  AppendS32(out, entry.size);
  AppendS32(out, entry.packedSize);
}

// Only bit 0 of the flags' first byte counts.
inline bool IsCompressed(const PackEntry& entry) { return (entry.flags & PACK_COMPRESSED) != 0; }

// The bytes the entry's block takes in the file.
inline int32_t StoredLength(const PackEntry& entry) {
  return IsCompressed(entry) ? entry.packedSize : entry.size;
}

// Where the blocks begin in a pack of `count` entries.
inline int64_t DataStart(int64_t count) { return COUNT_BYTES + count * ENTRY_BYTES; }

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// A stored name (12 characters, NUL-terminated when shorter) against a name
// asked for: equal on their first 12 characters, letter case ignored.
inline bool NameEquals(const char* stored, const char* name) {
  for (int i = 0; i < RESOURCE_NAME_LENGTH; ++i) {
    if (LowerAscii(stored[i]) != LowerAscii(name[i])) return false;
    if (stored[i] == '\0') return true;
  }
  return true;
}

// The name of a stored entry as text: up to its terminator, at most 12.
inline std::string_view EntryName(const PackEntry& entry) {
  size_t n = 0;
  while (n < size_t(RESOURCE_NAME_LENGTH) && entry.name[n] != '\0') ++n;
  return {entry.name, n};
}

// A name that stays inside the folder it is looked up in: not empty, not
// ".", no separator, no drive colon, no "..".
inline bool StaysInFolder(std::string_view name) {
  if (name.empty() || name == ".") return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

}  // namespace pack
