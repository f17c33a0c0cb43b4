#include "app/pack_watch.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "format/pack_format.h"
#include "page/page.h"
#include "platform/dos.h"
#include "resource/resource.h"

namespace {

constexpr int CHECK_EVERY_FRAMES = 60;  // once a second at the 60 Hz retrace

// Whether the store can give `name` without ending the run: the pack lists
// it, or the data folder holds it.
bool Holds(const CResource& resources, const char* name) {
  for (int32_t i = 0; resources.isOpen && i < resources.entryCount; ++i) {
    if (strncasecmp(resources.entries[i].name, name, RESOURCE_NAME_LENGTH) == 0) return true;
  }
  const std::string inData = std::string(pack::DATA_FOLDER) + "/" + name;
  return FileStamp(inData.c_str()) >= 0;
}

}  // namespace

CPackWatch::CPackWatch(const char* packName) : pack(packName), stamp(FileStamp(packName)) {}

int CPackWatch::Poll(CResource& resources, CPage& page) {
  if (++frames < CHECK_EVERY_FRAMES) return 0;
  frames = 0;
  const int64_t now = FileStamp(pack);
  // A pack being replaced is renamed into place whole; one that is gone for
  // a moment is waited for.
  if (now < 0 || now == stamp) return 0;
  stamp = now;

  char name[PAGE_FILE_NAME_LENGTH] = {};
  std::strncpy(name, page.fileName, sizeof name - 1);
  int32_t number = page.page;
  // Bytes handed out before stay readable after Close; the fonts and the
  // page file are got again from the new pack.
  resources.Close();
  if (!resources.Open(pack)) resources.Open(nullptr);
  page.ReleaseFonts();
  page.LoadFonts(&resources);
  if (name[0] == '\0' || !Holds(resources, name)) {
    std::strncpy(name, "mainmenu.tda", sizeof name - 1);
    number = 1;
  }
  page.fileName[0] = '\0';  // the same name is read again, not reused
  page.LoadPage(name, 1, 0);
  if (number > page.GetPageCount()) number = page.GetPageCount();
  if (number > 1) page.LoadPage(name, number, 0);
  return 1;
}
