// The reader started with --watch: the pack is read again when it changes on
// disk (vetra-mag watch builds it anew), and the page file and page shown are
// shown again where they still exist. The panel, covers and tunes stay as
// they were loaded.
#pragma once

#include <cstdint>

class CResource;
class CPage;

class CPackWatch {
 public:
  // Watches `packName`, the pack the store opened.
  explicit CPackWatch(const char* packName);
  // Called once a frame; looks at the pack once a second. 1 when it was
  // read again and the page redrawn, else 0.
  int Poll(CResource& resources, CPage& page);

 private:
  const char* pack;
  int64_t stamp;
  int frames = 0;
};
