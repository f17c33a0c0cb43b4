#include "lib/tda_writer.h"

#include <algorithm>
#include <cstring>

#include "page/page.h"
#include "resource/pack_format.h"

namespace {

void Append32(std::vector<uint8_t>& out, int32_t value) {
  size_t at = out.size();
  out.resize(at + 4);
  pack::StoreLe32(&out[at], value);
}

void AppendName(std::vector<uint8_t>& out, const std::string& name) {
  size_t at = out.size();
  out.resize(at + PAGE_NAME_LENGTH, 0);
  std::memcpy(&out[at], name.data(), std::min(name.size(), size_t(PAGE_NAME_LENGTH - 1)));
}

}  // namespace

std::vector<uint8_t> AssembleTda(std::string_view title, int32_t pageCount, std::span<const TdaPage> pages) {
  std::vector<uint8_t> out(PAGE_DIRECTORY_OFFSET, 0);
  pack::StoreLe32(&out[4], pageCount);
  std::memcpy(&out[PAGE_TITLE_OFFSET], title.data(), std::min(title.size(), size_t(PAGE_TITLE_LENGTH)));

  const size_t directory = out.size();
  out.resize(directory + PAGE_DIRECTORY_ENTRY_BYTES * pages.size(), 0);

  // Page records, each with a placeholder for its text offset.
  std::vector<size_t> textFields;
  for (size_t i = 0; i < pages.size(); ++i) {
    const TdaPage& page = pages[i];
    pack::StoreLe32(&out[directory + PAGE_DIRECTORY_ENTRY_BYTES * i], page.number);
    pack::StoreLe32(&out[directory + PAGE_DIRECTORY_ENTRY_BYTES * i + 4], int32_t(out.size()));
    textFields.push_back(out.size());
    Append32(out, 0);
    for (const TdaPicture& picture : page.pictures) {
      AppendName(out, picture.name);
      Append32(out, picture.x);
      Append32(out, picture.y);
      Append32(out, picture.transparency);
    }
    Append32(out, PAGE_END_MARK);
    for (const TdaLink& link : page.links) {
      Append32(out, link.left);
      Append32(out, link.top);
      Append32(out, link.right);
      Append32(out, link.bottom);
      Append32(out, link.page);
      AppendName(out, link.name);
    }
    Append32(out, PAGE_END_MARK);
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    pack::StoreLe32(&out[textFields[i]], int32_t(out.size()));
    out.insert(out.end(), pages[i].text.begin(), pages[i].text.end());
    out.push_back(TEXT_END);
  }
  return out;
}
