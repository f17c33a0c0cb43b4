// CPage: the page view. Draws a page of a page file into the 640 x 320 page
// image, the file's title into the title strip and "page/count" into the
// number strip, keeps the page's link table for the panel's hit test, turns
// pages and keeps a history of up to 100 places for going back. It also
// holds the five fonts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "format/page_file.h"
#include "format/panel_layout.h"
#include "page/font.h"
#include "video/image16.h"

class CResource;

inline constexpr int PAGE_LINK_COUNT = 40;
inline constexpr int PAGE_FILE_NAME_LENGTH = 64;  // the file name shown, with its NUL
inline constexpr int PAGE_HISTORY_LIMIT = 100;
// The page image fills the panel's reading area.
inline constexpr int PAGE_WIDTH = READING_AREA_WIDTH;
inline constexpr int PAGE_HEIGHT = READING_AREA_HEIGHT;
inline constexpr int PAGE_TITLE_WIDTH = 410;
inline constexpr int PAGE_NUMBER_WIDTH = 50;
inline constexpr int PAGE_STRIP_HEIGHT = 14;
inline constexpr int PAGE_TEXT_LEFT = 8;      // the pen's column at each line's start
inline constexpr int PAGE_TEXT_TOP = 5;       // the first line's row
inline constexpr int PAGE_LINE_HEIGHT = 13;

// A link of the page shown, in screen coordinates. The pointer is on it when
// left < x < right and top < y < bottom. A blank link is all 0 and never hit.
struct PageLink {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t page = 0;                // 0: `name` is a music module
  char name[PAGE_NAME_LENGTH] = {};
};

// A remembered place. Each entry owns the next older one.
struct HistoryEntry {
  char name[PAGE_NAME_LENGTH] = {};
  int32_t page = 0;
  HistoryEntry* newer = nullptr;
  std::unique_ptr<HistoryEntry> older;
};

class CPage {
 public:
  CPage();
  ~CPage();
  CPage(const CPage&) = delete;
  CPage& operator=(const CPage&) = delete;

  // Gets "font1.tdf", "font1.tds" ... "font5.tds" from `resources`, which
  // the page view uses from then on, and makes font 1 current.
  void LoadFonts(CResource* resources);
  // Gives the ten font resources back, in the order LoadFonts got them, and
  // then the pictures of the page shown.
  void ReleaseFonts();

  // Shows page `pageNumber` of the page file `name`. With `remember` 1 the
  // place shown so far goes into the history first. A file of another name
  // (letter case counts) is got and the one held released; the same name
  // reuses the bytes held. The page's pictures stay held in the store until
  // the next page is drawn, and are given back only after it has got its
  // own: a picture that the next page shows too is not read again.
  void LoadPage(const char* name, int32_t pageNumber, int remember);
  // The next / previous page of the file shown; nothing at either end.
  void NextPage();
  void PrevPage();
  // Returns to the newest remembered place; nothing when there is none.
  void Back();

  // The page shown; 0 before the first load.
  int32_t GetPage() const;
  // The page count of the file held; 0 when none is held.
  int32_t GetPageCount() const;
  // The title of the file held (NUL-terminated); null when none is held.
  const char* GetTitle() const;
  // Redraw the title strip and the number strip, both in font 1.
  void DrawTitle();
  void DrawPageNumber();

  // Adds a place as the newest history entry, dropping the oldest when 100
  // are held.
  void PushHistory(const char* name, int32_t pageNumber);
  // Takes the newest place off the history into `nameOut` (room for 64
  // characters) and `pageOut`: 1. With an empty history: "" and 0, result 0.
  int PopHistory(char* nameOut, int32_t* pageOut);

  std::array<PageLink, PAGE_LINK_COUNT> links;
  // The three images stay at the same place in memory for the page view's
  // whole life.
  Image16* pageImage;
  Image16* titleImage;
  Image16* numberImage;
  int32_t page;
  char fileName[PAGE_FILE_NAME_LENGTH];
  uint8_t* fileData;  // held in the resource store; null before the first load
  CResource* resources;
  std::array<Font, FONT_COUNT> fonts;
  Font currentFont;
  std::unique_ptr<HistoryEntry> historyNewest;
  HistoryEntry* historyOldest;
  int32_t historyCount;

 private:
  // Everything LoadPage draws once the file is held.
  void DrawPage();
  void DrawText(std::span<const uint8_t> text);
  int64_t DrawPictures(int64_t offset);
  void FillLinks(int64_t offset);

  COwnedImage pageStore{PAGE_WIDTH, PAGE_HEIGHT};
  COwnedImage titleStore{PAGE_TITLE_WIDTH, PAGE_STRIP_HEIGHT};
  COwnedImage numberStore{PAGE_NUMBER_WIDTH, PAGE_STRIP_HEIGHT};
  PageFile file;  // the bytes of fileData, with their size
  // The names of the pictures held for the page shown, one per Get, and the
  // previous page's while the next is drawn (both keep their room).
  using PictureName = std::array<char, PAGE_NAME_LENGTH>;
  std::vector<PictureName> heldPictures;
  std::vector<PictureName> previousPictures;
  char title[PAGE_TITLE_LENGTH + 1];
};
