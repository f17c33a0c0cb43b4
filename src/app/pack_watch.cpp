#include "app/pack_watch.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/pack_format.h"
#include "format/required_resources.h"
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

// The file's bytes as they are now; false when it cannot be read whole (it
// is not there, or it changed while it was read).
bool ReadWhole(const char* name, std::vector<uint8_t>& bytes) {
  const int file = FileOpen(name);
  if (file < 0) return false;
  const int32_t length = FileLength(file);
  bool ok = length >= 0;
  if (ok) {
    bytes.assign(size_t(length), 0);
    ok = FileRead(file, bytes.data(), length) == length;
  }
  // A byte past the length read means the file grew meanwhile.
  uint8_t more = 0;
  if (ok) ok = FileRead(file, &more, 1) == 0;
  FileClose(file);
  return ok;
}

// A resource name as one line of plain text.
std::string Printable(const char* name) {
  std::string out;
  for (int i = 0; i < RESOURCE_NAME_LENGTH && name[i] != '\0'; ++i) {
    const char c = name[i];
    out += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return out;
}

const char* FaultWords(ResourceFault fault) {
  switch (fault) {
    case RESOURCE_DAMAGED:
      return " is damaged";
    case RESOURCE_TOO_LARGE:
      return " is too large (over 64 MiB)";
    default:
      return " is missing";
  }
}

// Why the store on a new pack could not serve the reader as the old one
// did; empty when it can: every entry of its directory unpacks, and every
// resource the reader asks for by name is there.
std::string Problem(CResource& candidate) {
  ResourceFault fault = RESOURCE_MISSING;
  for (int32_t i = 0; i < candidate.entryCount; ++i) {
    char name[RESOURCE_NAME_LENGTH + 1] = {};
    std::memcpy(name, candidate.entries[i].name, RESOURCE_NAME_LENGTH);
    if (!candidate.Probe(name, &fault)) return Printable(name) + FaultWords(fault);
  }
  for (const RequiredResource& r : REQUIRED_RESOURCES) {
    if (!candidate.Probe(r.name, &fault)) return r.name + std::string(FaultWords(fault));
  }
  return {};
}

}  // namespace

CPackWatch::CPackWatch(const char* packName) : pack(packName) {}

void CPackWatch::OpenStore(CResource& resources) {
  // The stamp before the bytes: a change made while they are read is seen
  // at the next look.
  stamp = FileStamp(pack);
  std::vector<uint8_t> bytes;
  if (ReadWhole(pack, bytes) && resources.OpenBytes(std::move(bytes))) return;
  resources.Open(nullptr);
}

CPackWatch::Outcome CPackWatch::Poll(CResource& resources, CPage& page) {
  if (++frames < CHECK_EVERY_FRAMES) return UNCHANGED;
  frames = 0;
  const int64_t now = FileStamp(pack);
  // A pack being replaced is renamed into place whole; one that is gone for
  // a moment is waited for.
  if (now < 0 || now == stamp) return UNCHANGED;
  std::vector<uint8_t> bytes;
  // Changed while it was read: read again at the next look.
  if (!ReadWhole(pack, bytes)) return UNCHANGED;
  stamp = now;

  CResource candidate;
  refusal = candidate.OpenBytes(bytes) ? Problem(candidate) : "it is no pack (its directory cannot be read)";
  if (!refusal.empty()) {
    const std::string line = "vetra: the new " + std::string(pack) + " is refused: " + refusal +
                             "; the last good one stays\n";
    WriteStdout(line.c_str());
    return REFUSED;
  }
  candidate.Close();

  char name[PAGE_FILE_NAME_LENGTH] = {};
  std::strncpy(name, page.fileName, sizeof name - 1);
  int32_t number = page.page;
  // Bytes handed out before stay readable after Close; the fonts and the
  // page file are got again from the new pack, which gives all it holds.
  resources.Close();
  if (!resources.OpenBytes(std::move(bytes))) resources.Open(nullptr);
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
  return TAKEN;
}
