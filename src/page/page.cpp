#include "page/page.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "format/page_text.h"
#include "resource/resource.h"

namespace {

constexpr const char* kFontFiles[FONT_COUNT][2] = {
    {"font1.tdf", "font1.tds"}, {"font2.tdf", "font2.tds"}, {"font3.tdf", "font3.tds"},
    {"font4.tdf", "font4.tds"}, {"font5.tdf", "font5.tds"},
};

// A NUL-terminated name from a fixed field of `field.size()` bytes, cut to
// what `out` holds (its last byte is always the terminator).
void CopyName(std::span<const uint8_t> field, char (&out)[PAGE_NAME_LENGTH]) {
  std::memset(out, 0, sizeof out);
  for (size_t i = 0; i < field.size() && i + 1 < sizeof out && field[i] != 0; ++i) out[i] = char(field[i]);
}

// Copies `picture` with its top-left pixel at (x, y) of `target`, the part
// outside left out; with `keyed`, pixels of value 0 are not copied.
void DrawPicture(Image16& target, const Image16& picture, int64_t x, int64_t y, bool keyed) {
  int64_t left = std::max<int64_t>(0, -x);
  int64_t right = std::min<int64_t>(picture.width, int64_t(target.width) - x);
  int64_t top = std::max<int64_t>(0, -y);
  int64_t bottom = std::min<int64_t>(picture.height, int64_t(target.height) - y);
  if (left >= right || top >= bottom || picture.pixels == nullptr || target.pixels == nullptr) return;
  size_t count = size_t(right - left);
  for (int64_t r = top; r < bottom; ++r) {
    const uint16_t* s = picture.pixels + r * picture.width + left;
    uint16_t* d = target.pixels + (y + r) * target.width + x + left;
    if (keyed) {
      for (size_t k = 0; k < count; ++k) d[k] = s[k] ? s[k] : d[k];
    } else {
      std::memcpy(d, s, count * sizeof(uint16_t));
    }
  }
}

}  // namespace

CPage::CPage()
    : pageImage(nullptr),
      titleImage(nullptr),
      numberImage(nullptr),
      page(0),
      fileName{},
      fileData(nullptr),
      resources(nullptr),
      historyOldest(nullptr),
      historyCount(0),
      title{} {
  // The stores are built after the public fields; their images never move.
  pageImage = pageStore.Get();
  titleImage = titleStore.Get();
  numberImage = numberStore.Get();
}

CPage::~CPage() = default;

void CPage::LoadFonts(CResource* store) {
  resources = store;
  for (int f = 0; f < FONT_COUNT; ++f) {
    resources->Get(kFontFiles[f][0]);
    fonts[size_t(f)].glyphs = resources->Bytes(kFontFiles[f][0]);
    resources->Get(kFontFiles[f][1]);
    fonts[size_t(f)].widths = resources->Bytes(kFontFiles[f][1]);
  }
  currentFont = fonts[0];
}

void CPage::ReleaseFonts() {
  if (resources == nullptr) return;
  for (int f = 0; f < FONT_COUNT; ++f) {
    resources->Release(kFontFiles[f][0]);
    resources->Release(kFontFiles[f][1]);
  }
  for (const PictureName& held : heldPictures) resources->Release(held.data());
  heldPictures.clear();
  // The bytes may be gone now: text drawn from here on shows nothing.
  fonts = {};
  currentFont = {};
}

void CPage::LoadPage(const char* name, int32_t pageNumber, int remember) {
  if (resources == nullptr) return;  // no store before the fonts are loaded
  // The name may lie in a field that this call rewrites (a link, fileName).
  char newName[PAGE_FILE_NAME_LENGTH] = {};
  std::strncpy(newName, name, sizeof newName - 1);

  if (remember == 1) PushHistory(fileName, page);
  if (std::strcmp(newName, fileName) != 0) {
    resources->Release(fileName);
    fileData = resources->Get(newName);
    file = PageFile(resources->Bytes(newName));
    std::string_view heading = file.Title();
    std::copy(heading.begin(), heading.end(), title);
    title[heading.size()] = '\0';
  }
  std::memcpy(fileName, newName, sizeof fileName);
  page = pageNumber;

  // The pictures shown so far are given back once the new page holds its own.
  previousPictures.swap(heldPictures);
  heldPictures.clear();
  DrawPage();
  for (const PictureName& held : previousPictures) resources->Release(held.data());
  previousPictures.clear();
}

void CPage::DrawPage() {
  DrawTitle();
  DrawPageNumber();
  pageStore.Clear();
  links.fill(PageLink{});

  // A page without a directory entry, or whose record lies outside the
  // file, stays blank and has no links.
  int64_t record = file.FindPage(page);
  int32_t textOffset = 0;
  if (!file.Load32(record, textOffset)) return;
  DrawText(file.From(textOffset));
  int64_t linkList = DrawPictures(record + 4);
  FillLinks(linkList);
}

void CPage::DrawText(std::span<const uint8_t> text) {
  Image16& target = *pageImage;
  int column = PAGE_TEXT_LEFT;
  int row = PAGE_TEXT_TOP;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t byte = text[i];
    switch (byte) {
      case TEXT_FONT_CODES[0]: currentFont = fonts[0]; break;
      case TEXT_FONT_CODES[1]: currentFont = fonts[1]; break;
      case TEXT_FONT_CODES[2]: currentFont = fonts[2]; break;
      case TEXT_FONT_CODES[3]: currentFont = fonts[3]; break;
      case TEXT_FONT_CODES[4]: currentFont = fonts[4]; break;
      case TEXT_NOTHING: break;
      case TEXT_SKIP: i += TEXT_SKIP_BYTES; break;
      case TEXT_BREAK:
        column = PAGE_TEXT_LEFT;
        // Below the image nothing shows, so the row need not grow further.
        if (row < target.height) row += PAGE_LINE_HEIGHT;
        break;
      case TEXT_END: return;
      default:
        // Past the right or bottom edge a glyph shows nothing, and the pen
        // only moves right or down: the rest of the line is read for its
        // font codes only.
        if (column < target.width && row < target.height) {
          column += DrawGlyph(target, column, row, currentFont, byte);
        }
        break;
    }
  }
}

int64_t CPage::DrawPictures(int64_t offset) {
  return file.WalkRecords(offset, PAGE_PICTURE_RECORD_BYTES, [this](std::span<const uint8_t> r) {
    const PagePictureRecord record = LoadPictureRecord(r);
    char name[PAGE_NAME_LENGTH];
    CopyName(record.name, name);
    int64_t x = record.x;
    int64_t y = int64_t(record.y) - PAGE_ROW_OFFSET;
    bool keyed = record.transparency != 0;
    // Held until the next page has been drawn.
    resources->Get(name);
    PictureName& held = heldPictures.emplace_back();
    std::memcpy(held.data(), name, sizeof name);
    std::span<uint8_t> bytes = resources->Bytes(name);
    DrawPicture(*pageImage, ImageFromBytes(bytes.data(), int64_t(bytes.size())), x, y, keyed);
    return true;
  });
}

void CPage::FillLinks(int64_t offset) {
  if (offset < 0) return;
  size_t next = 0;
  file.WalkRecords(offset, PAGE_LINK_RECORD_BYTES, [this, &next](std::span<const uint8_t> r) {
    const PageLinkRecord record = LoadLinkRecord(r);
    PageLink& link = links[next++];
    link.left = record.left;
    // Stored rows are 35 above the screen's; a damaged value wraps around.
    link.top = int32_t(uint32_t(record.top) + PAGE_ROW_OFFSET);
    link.right = record.right;
    link.bottom = int32_t(uint32_t(record.bottom) + PAGE_ROW_OFFSET);
    link.page = record.page;
    CopyName(record.name, link.name);
    return next < links.size();  // records after the 40th are not read
  });
}

void CPage::NextPage() {
  if (int64_t(page) + 1 <= int64_t(GetPageCount())) LoadPage(fileName, page + 1, 0);
}

void CPage::PrevPage() {
  if (int64_t(page) - 1 >= 1) LoadPage(fileName, page - 1, 0);
}

int32_t CPage::GetPage() const { return page; }

int32_t CPage::GetPageCount() const { return fileData != nullptr ? file.PageCount() : 0; }

const char* CPage::GetTitle() const { return fileData != nullptr ? title : nullptr; }

void CPage::DrawTitle() {
  titleStore.Clear();
  const char* text = GetTitle();
  if (text != nullptr) DrawString(*titleImage, fonts[0], text);
}

void CPage::DrawPageNumber() {
  numberStore.Clear();
  char text[32];
  char* end = std::to_chars(text, text + 12, GetPage()).ptr;
  *end++ = '/';
  end = std::to_chars(end, end + 12, GetPageCount()).ptr;
  DrawString(*numberImage, fonts[0], std::string_view(text, size_t(end - text)));
}
