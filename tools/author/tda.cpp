#include "author/tda.h"

#include <algorithm>
#include <cstring>

void StoreLe32(uint8_t* p, int32_t value) {
  auto v = uint32_t(value);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

namespace {

constexpr size_t HEADER_BYTES = PAGE_DIRECTORY_OFFSET;
constexpr size_t DIRECTORY_ENTRY = PAGE_DIRECTORY_ENTRY_BYTES;
constexpr size_t NAME_FIELD = PAGE_NAME_LENGTH;

void Append32(std::vector<uint8_t>& out, int32_t value) {
  size_t at = out.size();
  out.resize(at + 4);
  StoreLe32(&out[at], value);
}

void AppendName(std::vector<uint8_t>& out, const std::string& name) {
  size_t at = out.size();
  out.resize(at + NAME_FIELD, 0);
  std::memcpy(&out[at], name.data(), std::min(name.size(), NAME_FIELD - 1));
}

// A NUL-terminated field of `room` bytes; false when the NUL is missing.
bool ReadName(const uint8_t* p, size_t room, std::string& out) {
  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(p, 0, room));
  if (end == nullptr) {
    out.assign(reinterpret_cast<const char*>(p), room);
    return false;
  }
  out.assign(reinterpret_cast<const char*>(p), size_t(end - p));
  return true;
}

}  // namespace

std::vector<uint8_t> WriteTda(const TdaFile& file) {
  std::vector<uint8_t> out(HEADER_BYTES, 0);
  StoreLe32(&out[4], int32_t(file.pages.size()));
  std::memcpy(&out[8], file.title.data(), std::min(file.title.size(), size_t(PAGE_TITLE_LENGTH - 1)));

  size_t directory = out.size();
  out.resize(directory + DIRECTORY_ENTRY * file.pages.size(), 0);

  // Page records, each with a placeholder for its text offset.
  std::vector<size_t> textFields;
  for (size_t i = 0; i < file.pages.size(); ++i) {
    const TdaPage& page = file.pages[i];
    StoreLe32(&out[directory + DIRECTORY_ENTRY * i], page.number);
    StoreLe32(&out[directory + DIRECTORY_ENTRY * i + 4], int32_t(out.size()));
    textFields.push_back(out.size());
    Append32(out, 0);
    for (const TdaPicture& picture : page.pictures) {
      AppendName(out, picture.name);
      Append32(out, picture.x);
      Append32(out, picture.y);
      Append32(out, picture.transparency);
    }
    Append32(out, -1);
    for (const TdaLink& link : page.links) {
      Append32(out, link.left);
      Append32(out, link.top);
      Append32(out, link.right);
      Append32(out, link.bottom);
      Append32(out, link.page);
      AppendName(out, link.name);
    }
    Append32(out, -1);
  }
  for (size_t i = 0; i < file.pages.size(); ++i) {
    StoreLe32(&out[textFields[i]], int32_t(out.size()));
    out.insert(out.end(), file.pages[i].text.begin(), file.pages[i].text.end());
    out.push_back(TEXT_END);
  }
  return out;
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
        size_t n = std::min(text[t] == TEXT_SKIP ? size_t(5) : size_t(1), text.size() - t);
        page.text.insert(page.text.end(), text.begin() + t, text.begin() + t + n);
        t += n;
      }
      if (!ended) problems.push_back(where + "its text has no end mark (FF) before the end of the file");
    }
    int64_t links = file.WalkRecords(record + 4, PAGE_PICTURE_RECORD_BYTES, [&](std::span<const uint8_t> r) {
      TdaPicture picture;
      if (!ReadName(r.data(), NAME_FIELD, picture.name)) {
        problems.push_back(where + "a picture name has no terminating NUL");
      }
      picture.x = LoadLe32(r.data() + 13);
      picture.y = LoadLe32(r.data() + 17);
      picture.transparency = LoadLe32(r.data() + 21);
      page.pictures.push_back(picture);
      return true;
    });
    if (links < 0) {
      problems.push_back(where + "the picture list runs past the end of the file");
    } else if (file.WalkRecords(links, PAGE_LINK_RECORD_BYTES, [&](std::span<const uint8_t> r) {
                 TdaLink link;
                 link.left = LoadLe32(r.data());
                 link.top = LoadLe32(r.data() + 4);
                 link.right = LoadLe32(r.data() + 8);
                 link.bottom = LoadLe32(r.data() + 12);
                 link.page = LoadLe32(r.data() + 16);
                 if (!ReadName(r.data() + 20, NAME_FIELD, link.name)) {
                   problems.push_back(where + "a link name has no terminating NUL");
                 }
                 page.links.push_back(link);
                 return true;
               }) < 0) {
      problems.push_back(where + "the link list runs past the end of the file");
    }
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
      case 0x02: font = 1; break;
      case 0x03: font = 2; break;
      case 0x04: font = 3; break;
      case 0x06: font = 4; break;
      case 0x07: font = 5; break;
      case TEXT_NOTHING: break;
      case TEXT_SKIP: i += 4; break;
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

int StringWidth(std::span<const uint8_t> text, const CFontSet& fonts, int font) {
  int x = 0;
  int right = 0;
  for (uint8_t b : text) {
    right = std::max(right, x + GLYPH_WIDTH);
    x += std::max(fonts.Advance(font, b), 0);
  }
  return std::max(right, x);
}
