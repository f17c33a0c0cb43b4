// Page files (.tda) as bytes: the records a page file holds, and their
// assembly into header, directory, page records and text streams.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/page_text.h"

struct TdaPicture {
  std::string name;
  int32_t x = 0;
  int32_t y = 0;  // as stored: the page row of the top edge + 35
  int32_t transparency = 0;
};

struct TdaLink {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // as stored: rows 35 less than the screen's
  int32_t page = 0;                                  // 0: the name is a music module
  std::string name;
};

struct TdaPage {
  int32_t number = 0;
  std::vector<uint8_t> text;  // the stream without its end mark
  std::vector<TdaPicture> pictures;
  std::vector<TdaLink> links;
};

// The bytes of a page file whose header holds `title` (up to the whole
// 80-byte field, so a title of 80 bytes has no NUL) and `pageCount` as
// given. One directory entry per page in the order given, then the page
// records, then the text streams, each with its end mark, the last page's
// text last of all. Resource names are cut to 12 bytes.
std::vector<uint8_t> AssembleTda(std::string_view title, int32_t pageCount, std::span<const TdaPage> pages);
