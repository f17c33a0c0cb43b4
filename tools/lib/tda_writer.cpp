/*
 * Lays out a page file in one forward pass: a zeroed header holding the page count and title, a
 * directory of fixed-size entries, one record per page, and then every page's text stream. Text
 * offsets cannot be known while the records are written, because the streams come after all of
 * them. So each record starts with a zero slot whose position goes into textFields, and the second
 * loop fills each slot with its stream's real offset.
 */
#include "lib/tda_writer.h"

#include <algorithm>
#include <cstring>

#include "format/byte_writer.h"
#include "format/page_file.h"

namespace {

// A name field: the name cut to 12 bytes, NUL-padded.
void AppendName(std::vector<uint8_t>& out, const std::string& name) {
  // The name is cut one byte short of the field, so a name of any length is followed by at least
  // one padding byte.
  AppendField(out, std::string_view(name).substr(0, PAGE_NAME_LENGTH - 1), PAGE_NAME_LENGTH);
}

}  // namespace

std::vector<uint8_t> AssembleTda(std::string_view title, int32_t pageCount, std::span<const TdaPage> pages) {
  std::vector<uint8_t> out(PAGE_DIRECTORY_OFFSET, 0);
  StoreS32(out, PAGE_COUNT_OFFSET, pageCount);
  // At most PAGE_TITLE_LENGTH bytes are copied into the zeroed header. A shorter title is
  // therefore NUL-terminated by the zeros left after it.
  std::memcpy(&out[PAGE_TITLE_OFFSET], title.data(), std::min(title.size(), size_t(PAGE_TITLE_LENGTH)));

  const size_t directory = out.size();
  // The directory is zero-filled here. Each page's entry gets its number at +0 and its record's
  // offset at +4 in the loop below.
  out.resize(directory + PAGE_DIRECTORY_ENTRY_BYTES * pages.size(), 0);

  // Page records, each with a placeholder for its text offset.
  std::vector<size_t> textFields;
  for (size_t i = 0; i < pages.size(); ++i) {
    const TdaPage& page = pages[i];
    StoreS32(out, directory + PAGE_DIRECTORY_ENTRY_BYTES * i, page.number);
    // The record's offset is the current end of out, because the record is appended right after
    // this point.
    StoreS32(out, directory + PAGE_DIRECTORY_ENTRY_BYTES * i + 4, int32_t(out.size()));
    textFields.push_back(out.size());
    AppendS32(out, 0);
    for (const TdaPicture& picture : page.pictures) {
      AppendName(out, picture.name);
      AppendS32(out, picture.x);
      AppendS32(out, picture.y);
      AppendS32(out, picture.transparency);
    }
    AppendS32(out, PAGE_END_MARK);
    for (const TdaLink& link : page.links) {
      AppendS32(out, link.left);
      AppendS32(out, link.top);
      AppendS32(out, link.right);
      AppendS32(out, link.bottom);
      AppendS32(out, link.page);
      AppendName(out, link.name);
    }
    AppendS32(out, PAGE_END_MARK);
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    // textFields[i] belongs to pages[i], because the first loop pushed exactly one slot per page
    // in the same order.
    StoreS32(out, textFields[i], int32_t(out.size()));
    out.insert(out.end(), pages[i].text.begin(), pages[i].text.end());
    out.push_back(TEXT_END);
  }
  return out;
}
