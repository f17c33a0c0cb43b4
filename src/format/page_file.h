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
// The text stream's bytes are in format/page_text.h.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "format/byte_reader.h"

inline constexpr int PAGE_COUNT_OFFSET = 4;
inline constexpr int PAGE_TITLE_OFFSET = 8;
inline constexpr int PAGE_TITLE_LENGTH = 80;
inline constexpr int PAGE_DIRECTORY_OFFSET = 88;
inline constexpr int PAGE_DIRECTORY_ENTRY_BYTES = 8;
inline constexpr int PAGE_PICTURE_RECORD_BYTES = 25;
inline constexpr int PAGE_LINK_RECORD_BYTES = 33;
inline constexpr int PAGE_NAME_LENGTH = 13;    // a resource name field, with its NUL
inline constexpr int32_t PAGE_END_MARK = -1;
inline constexpr int PAGE_ROW_OFFSET = 35;     // stored rows are this much above the page's

// A picture record: the name field (13 bytes, NUL-terminated when the name
// is shorter), the picture's left column in the page image, its top row
// plus 35, and its transparency (0: every pixel is copied).
struct PagePictureRecord {
  std::span<const uint8_t> name;
  int32_t x = 0;
  int32_t y = 0;
  int32_t transparency = 0;
};

// A link record: its rectangle as stored (rows 35 less than the screen's,
// columns as the screen's), the page it opens (0: the name is a music
// module) and the name field.
struct PageLinkRecord {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t page = 0;
  std::span<const uint8_t> name;
};

// The fields of a record from its bytes; fields that `record` is too short
// to hold are 0 or empty.
PagePictureRecord LoadPictureRecord(std::span<const uint8_t> record);
PageLinkRecord LoadLinkRecord(std::span<const uint8_t> record);

class PageFile {
 public:
  PageFile() = default;
  explicit PageFile(std::span<const uint8_t> bytes) : reader(bytes) {}

  // The page count at offset 4; 0 when the file is too short to hold it.
  int32_t PageCount() const;
  // The title: the bytes from offset 8 up to the first NUL, at most 80 of
  // them, and none past the file's end.
  std::string_view Title() const;
  // The offset of the record of `page`: that of the first directory entry
  // with its number. -1 when no whole entry before the file's end has it.
  int64_t FindPage(int32_t page) const;
  // The 32-bit value at `offset`, when all four of its bytes are in the file.
  bool Load32(int64_t offset, int32_t& value) const { return reader.ReadS32(offset, value); }
  // The bytes from `offset` to the file's end; empty when it lies outside.
  std::span<const uint8_t> From(int64_t offset) const { return reader.From(offset); }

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
      std::span<const uint8_t> record = reader.Span(offset, recordBytes);
      if (record.empty()) return -1;
      if (!visit(record)) return -1;
      offset += recordBytes;
    }
    return -1;
  }

 private:
  CByteReader reader;
};
