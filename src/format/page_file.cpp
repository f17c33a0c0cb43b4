/*
 * The record loaders and the PageFile queries read through CByteReader, so a short or damaged file
 * gives zeros, empty spans or -1 rather than a read past its end.
 */
#include "format/page_file.h"

#include <cstring>

PagePictureRecord LoadPictureRecord(std::span<const uint8_t> record) {
  CByteReader r(record);
  PagePictureRecord picture;
  picture.name = r.Span(0, PAGE_NAME_LENGTH);
  // Fields follow the 13-byte name: 13, 17 and 21, and 21 + 4 = 25, the record size.
  picture.x = r.S32(13);
  picture.y = r.S32(17);
  picture.transparency = r.S32(21);
  return picture;
}

PageLinkRecord LoadLinkRecord(std::span<const uint8_t> record) {
  CByteReader r(record);
  PageLinkRecord link;
  link.left = r.S32(0);
  link.top = r.S32(4);
  link.right = r.S32(8);
  link.bottom = r.S32(12);
  link.page = r.S32(16);
  // The five 32-bit fields take bytes 0 to 19; 20 + 13 = 33.
  link.name = r.Span(20, PAGE_NAME_LENGTH);
  return link;
}

int32_t PageFile::PageCount() const {
  int32_t count = 0;
  return Load32(PAGE_COUNT_OFFSET, count) ? count : 0;
}

std::string_view PageFile::Title() const {
  std::span<const uint8_t> field = From(PAGE_TITLE_OFFSET);
  if (field.empty()) return {};
  // A file that ends inside the title field gives only the bytes present.
  if (field.size() > size_t(PAGE_TITLE_LENGTH)) field = field.first(PAGE_TITLE_LENGTH);
  const void* nul = std::memchr(field.data(), 0, field.size());
  size_t length = nul != nullptr ? size_t(static_cast<const uint8_t*>(nul) - field.data()) : field.size();
  return {reinterpret_cast<const char*>(field.data()), length};
}

int64_t PageFile::FindPage(int32_t page) const {
  // The directory is scanned until an entry is cut by the file's end; PageCount does not bound the
  // scan.
  for (int64_t entry = PAGE_DIRECTORY_OFFSET; reader.Holds(entry, PAGE_DIRECTORY_ENTRY_BYTES);
       entry += PAGE_DIRECTORY_ENTRY_BYTES) {
    if (reader.S32(entry) == page) return reader.S32(entry + 4);
  }
  return -1;
}
