/*
 * Reads a page file held in a byte span: the page count, title, directory lookup and 32-bit
 * values. Each read is checked against the span, and gives 0, an empty view or -1 instead of
 * reading past the end.
 */
#include "page/page_file.h"

#include <cstring>

int32_t PageFile::PageCount() const {
  int32_t count = 0;
  return Load32(4, count) ? count : 0;
}

std::string_view PageFile::Title() const {
  std::span<const uint8_t> field = From(PAGE_TITLE_OFFSET);
  if (field.empty()) return {};
  // The 80-byte limit applies first, then the first NUL inside it ends the title.
  if (field.size() > size_t(PAGE_TITLE_LENGTH)) field = field.first(PAGE_TITLE_LENGTH);
  const void* nul = std::memchr(field.data(), 0, field.size());
  size_t length = nul != nullptr ? size_t(static_cast<const uint8_t*>(nul) - field.data()) : field.size();
  return {reinterpret_cast<const char*>(field.data()), length};
}

int64_t PageFile::FindPage(int32_t page) const {
  for (int64_t entry = PAGE_DIRECTORY_OFFSET;
       entry + PAGE_DIRECTORY_ENTRY_BYTES <= int64_t(bytes.size());
       entry += PAGE_DIRECTORY_ENTRY_BYTES) {
    // If a page number appears twice, its first entry wins; an entry cut off by the file's end is
    // never read.
    if (LoadLe32(bytes.data() + entry) == page) return LoadLe32(bytes.data() + entry + 4);
  }
  return -1;
}

bool PageFile::Load32(int64_t offset, int32_t& value) const {
  // Done in 64 bits, the check cannot wrap even for offsets near the 32-bit limit.
  if (offset < 0 || offset + 4 > int64_t(bytes.size())) return false;
  value = LoadLe32(bytes.data() + offset);
  return true;
}

std::span<const uint8_t> PageFile::From(int64_t offset) const {
  if (offset < 0 || offset >= int64_t(bytes.size())) return {};
  return bytes.subspan(size_t(offset));
}
