// The back history: a list of up to 100 remembered places, newest first.
#include <cstring>
#include <new>

#include "page/page.h"

void CPage::PushHistory(const char* name, int32_t pageNumber) {
  // Without memory for an entry the place is simply not remembered.
  std::unique_ptr<HistoryEntry> entry(new (std::nothrow) HistoryEntry);
  if (!entry) return;
  std::strncpy(entry->name, name, PAGE_NAME_LENGTH - 1);
  entry->page = pageNumber;

  if (!historyNewest) {
    historyOldest = entry.get();
    historyNewest = std::move(entry);
    historyCount = 1;
    return;
  }
  if (historyCount >= PAGE_HISTORY_LIMIT) {
    // The entry newer than the oldest owns it; letting go frees it.
    HistoryEntry* newer = historyOldest->newer;
    newer->older.reset();
    historyOldest = newer;
  } else {
    historyCount += 1;
  }
  historyNewest->newer = entry.get();
  entry->older = std::move(historyNewest);
  historyNewest = std::move(entry);
}

int CPage::PopHistory(char* nameOut, int32_t* pageOut) {
  if (!historyNewest) {
    nameOut[0] = '\0';
    *pageOut = 0;
    return 0;
  }
  std::unique_ptr<HistoryEntry> taken = std::move(historyNewest);
  std::memcpy(nameOut, taken->name, PAGE_NAME_LENGTH);
  *pageOut = taken->page;
  historyNewest = std::move(taken->older);
  if (historyNewest) {
    historyNewest->newer = nullptr;
  } else {
    historyOldest = nullptr;
  }
  historyCount -= 1;
  return 1;
}

void CPage::Back() {
  char name[PAGE_FILE_NAME_LENGTH];
  int32_t number = 0;
  if (PopHistory(name, &number) == 1) LoadPage(name, number, 0);
}
