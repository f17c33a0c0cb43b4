// A page file (.tda) read in place: header, title, page directory and the
// records of a page. Every read is checked against the file's size, so a
// damaged or cut file yields less, never a read past its end.
//
//   0    4       not used by the viewer
//   4    4       page count
//   8    80      title, NUL-terminated
//   88   8 each  directory entries: page number, offset of the page record
//
// A page record holds the offset of its text stream, then 25-byte picture
// records and 33-byte link records, each list ended by the 32-bit value -1.
// All integers are 32-bit signed little-endian; offsets count from byte 0.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int PAGE_TITLE_OFFSET = 8;
inline constexpr int PAGE_TITLE_LENGTH = 80;
inline constexpr int PAGE_DIRECTORY_OFFSET = 88;
inline constexpr int PAGE_DIRECTORY_ENTRY_BYTES = 8;
inline constexpr int PAGE_PICTURE_RECORD_BYTES = 25;
inline constexpr int PAGE_LINK_RECORD_BYTES = 33;
inline constexpr int32_t PAGE_END_MARK = -1;

inline int32_t LoadLe32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                 (uint32_t(p[3]) << 24));
}

class PageFile {
 public:
  PageFile() = default;
  explicit PageFile(std::span<const uint8_t> bytes) : bytes(bytes) {}

  // The page count at offset 4; 0 when the file is too short to hold it.
  int32_t PageCount() const;
  // The title: the bytes from offset 8 up to the first NUL, at most 80 of
  // them, and none past the file's end.
  std::string_view Title() const;
  // The offset of the record of `page`: that of the first directory entry
  // with its number. -1 when no whole entry before the file's end has it.
  int64_t FindPage(int32_t page) const;
  // The 32-bit value at `offset`, when all four of its bytes are in the file.
  bool Load32(int64_t offset, int32_t& value) const;
  // The bytes from `offset` to the file's end; empty when it lies outside.
  std::span<const uint8_t> From(int64_t offset) const;

  // Walks a list of `recordBytes`-byte records that starts at `offset` and
  // ends with the mark -1 in place of a record's first four bytes. Calls
  // visit(record) with each whole record's bytes while it returns true.
  // Returns the offset after the end mark; -1 when the list ran into the
  // file's end (a record cut by it is not visited) or visit stopped it.
  template <class Visit>
  int64_t WalkRecords(int64_t offset, int recordBytes, Visit&& visit) const {
    int32_t first = 0;
    while (Load32(offset, first)) {
      if (first == PAGE_END_MARK) return offset + 4;
      std::span<const uint8_t> rest = From(offset);
      if (rest.size() < size_t(recordBytes)) return -1;
      if (!visit(rest.first(size_t(recordBytes)))) return -1;
      offset += recordBytes;
    }
    return -1;
  }

 private:
  std::span<const uint8_t> bytes;
};
