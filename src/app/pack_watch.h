// The reader started with --watch: the pack is read again when it changes on
// disk (vetra-mag watch builds it anew), and the page file and page shown are
// shown again where they still exist. The panel, covers and tunes stay as
// they were loaded.
//
// The store holds the pack whole in memory, so that what the reader shows
// never depends on a file that may be replaced or cut short in place. A new
// pack is checked before it takes the old one's place: its directory, every
// entry in it unpacked, and every resource the reader asks for by name. One
// that fails is refused with one line that says why, and the last good pack
// stays.
#pragma once

#include <cstdint>
#include <string>

class CResource;
class CPage;

class CPackWatch {
 public:
  enum Outcome { UNCHANGED, TAKEN, REFUSED };

  // Watches `packName`, the pack the store opens.
  explicit CPackWatch(const char* packName);
  // Opens the store on the pack as it is now, read into memory; the data
  // folder alone when it is no pack, as without --watch.
  void OpenStore(CResource& resources);
  // Called once a frame; looks at the pack once a second. TAKEN when a new
  // pack was read and the page redrawn; REFUSED when a new pack could not be
  // used, after one line on standard output: Refusal() says why.
  Outcome Poll(CResource& resources, CPage& page);
  const std::string& Refusal() const { return refusal; }

 private:
  const char* pack;
  int64_t stamp = -1;
  int frames = 0;
  std::string refusal;
};
