/*
 * Reads and writes page files and measures page text. WriteTda hands the file to AssembleTda with
 * the title cut to fit. ReadTda walks the header, the directory and each page's text, picture list
 * and link list, recording problems as text and carrying on past them; it returns false only when
 * the file is too short for a header. PlaceText and StringWidth lay out text with the fonts'
 * advances.
 */
#include "author/tda.h"

#include <algorithm>
#include <cstring>

namespace {

// A NUL-terminated field; false when the NUL is missing.
bool ReadName(std::span<const uint8_t> field, std::string& out) {
  const void* nul = std::memchr(field.data(), 0, field.size());
  const size_t length = nul != nullptr ? size_t(static_cast<const uint8_t*>(nul) - field.data()) : field.size();
  out.assign(reinterpret_cast<const char*>(field.data()), length);
  return nul != nullptr;
}

}  // namespace

// The title is cut to PAGE_TITLE_LENGTH - 1 bytes so that its NUL always fits.
std::vector<uint8_t> WriteTda(const TdaFile& file) {
  // The title keeps room for its NUL.
  const std::string_view title = file.title;
  return AssembleTda(title.substr(0, PAGE_TITLE_LENGTH - 1),
                     int32_t(file.pages.size()), file.pages);
}

bool ReadTda(std::span<const uint8_t> bytes, TdaFile& out, std::vector<std::string>& problems) {
  out = TdaFile{};
  if (bytes.size() < size_t(PAGE_DIRECTORY_OFFSET)) {
    problems.push_back("too short for a page file (" + std::to_string(bytes.size()) +
                       " bytes; the header alone takes 88)");
    return false;
  }
  PageFile file(bytes);
  out.title = std::string(file.Title());
  if (std::memchr(&bytes[PAGE_TITLE_OFFSET], 0, PAGE_TITLE_LENGTH) == nullptr) {
    problems.push_back("the title has no terminating NUL within its 80 bytes");
  }
  // A count below 1 leaves no pages but still returns true; a count above MAX_PAGES is reported
  // and only the first MAX_PAGES pages are read.
  const int32_t count = file.PageCount();
  if (count < 1) {
    problems.push_back("page count " + std::to_string(count) + ": the file has no pages");
    return true;
  }
  if (count > MAX_PAGES) {
    problems.push_back("page count " + std::to_string(count) + " is more than 999");
  }
  const int32_t pages = std::min(count, int32_t(MAX_PAGES));
  for (int32_t number = 1; number <= pages; ++number) {
    std::string where = "page " + std::to_string(number) + ": ";
    int64_t record = file.FindPage(number);
    int32_t textOffset = 0;
    if (record < 0) {
      problems.push_back(where + "no directory entry");
      continue;
    }
    if (!file.Load32(record, textOffset)) {
      problems.push_back(where + "its record lies past the end of the file");
      continue;
    }
    TdaPage page;
    page.number = number;
    std::span<const uint8_t> text = file.From(textOffset);
    if (textOffset < 0 || text.empty()) {
      problems.push_back(where + "its text lies outside the file");
    } else {
      bool ended = false;
      for (size_t t = 0; t < text.size();) {
        if (text[t] == TEXT_END) {
          ended = true;
          break;
        }
        // A skip code is copied with its operand bytes so that no operand is taken for the end
        // mark; a skip near the end is cut at the file's end.
        size_t n = std::min(text[t] == TEXT_SKIP ? size_t(1 + TEXT_SKIP_BYTES) : size_t(1), text.size() - t);
        page.text.insert(page.text.end(), text.begin() + t, text.begin() + t + n);
        t += n;
      }
      if (!ended) problems.push_back(where + "its text has no end mark (FF) before the end of the file");
    }
    // Pictures are read from just after the 4-byte text offset; the walk's result is where the
    // link list starts, and below 0 means the list ran past the file, so no links are read.
    int64_t links = file.WalkRecords(record + 4, PAGE_PICTURE_RECORD_BYTES, [&](std::span<const uint8_t> r) {
      const PagePictureRecord record = LoadPictureRecord(r);
      TdaPicture picture;
      if (!ReadName(record.name, picture.name)) {
        problems.push_back(where + "a picture name has no terminating NUL");
      }
      picture.x = record.x;
      picture.y = record.y;
      picture.transparency = record.transparency;
      page.pictures.push_back(picture);
      return true;
    });
    if (links < 0) {
      problems.push_back(where + "the picture list runs past the end of the file");
    } else if (file.WalkRecords(links, PAGE_LINK_RECORD_BYTES, [&](std::span<const uint8_t> r) {
                 const PageLinkRecord record = LoadLinkRecord(r);
                 TdaLink link;
                 link.left = record.left;
                 link.top = record.top;
                 link.right = record.right;
                 link.bottom = record.bottom;
                 link.page = record.page;
                 if (!ReadName(record.name, link.name)) {
                   problems.push_back(where + "a link name has no terminating NUL");
                 }
                 page.links.push_back(link);
                 return true;
               }) < 0) {
      problems.push_back(where + "the link list runs past the end of the file");
    }
    // A page with a record is kept even when its text or lists had problems.
    out.pages.push_back(std::move(page));
  }
  return true;
}

std::vector<PlacedGlyph> PlaceText(std::span<const uint8_t> text, const CFontSet& fonts,
                                   int startFont) {
  std::vector<PlacedGlyph> glyphs;
  int font = startFont;
  int x = PAGE_TEXT_LEFT;
  int line = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = text[i];
    switch (b) {
      case TEXT_FONT_CODES[0]:
      case TEXT_FONT_CODES[1]:
      case TEXT_FONT_CODES[2]:
      case TEXT_FONT_CODES[3]:
      case TEXT_FONT_CODES[4]: font = TextFont(b); break;
      case TEXT_NOTHING: break;
      case TEXT_SKIP: i += TEXT_SKIP_BYTES; break;
      case TEXT_BREAK:
        x = PAGE_TEXT_LEFT;
        ++line;
        break;
      case TEXT_END: return glyphs;
      default: {
        int advance = fonts.Advance(font, b);
        glyphs.push_back(PlacedGlyph{font, b, x, line, advance});
        x += std::max(advance, 0);
      }
    }
  }
  return glyphs;
}

// The width is the larger of the total advance and the right edge of the last glyph's full cell:
// one glyph of advance 4 gives max(GLYPH_WIDTH, 4). Every byte is measured in `font`; empty text
// gives 0.
int StringWidth(std::span<const uint8_t> text, const CFontSet& fonts, int font) {
  int x = 0;
  int right = 0;
  for (uint8_t b : text) {
    right = std::max(right, x + GLYPH_WIDTH);
    x += std::max(fonts.Advance(font, b), 0);
  }
  return std::max(right, x);
}
