#include "video/video.h"

#include <algorithm>
#include <new>

#include "platform/dos.h"

int CVideo::Init() {
  if (initialised) return 1;
  if (!VesaInit()) return 0;
  if (!VesaSetMode(SCREEN_MODE, 1, modeInfo)) {
    // The layer is left as VesaInit found it: closed, the start-up mode in force.
    VesaClose();
    return 0;
  }
  // Room for the whole screen image, and never fewer pixels than the rows
  // the composition may touch.
  size_t pixels = std::max<size_t>((size_t(modeInfo.screenSize) + 1) / 2,
                                   size_t(modeInfo.pixelsPerLine) * size_t(modeInfo.height));
  screen.reset(new (std::nothrow) uint16_t[pixels]);
  if (screen != nullptr) std::fill_n(screen.get(), pixels, uint16_t(0));
  sprites.reset(new (std::nothrow) Sprite[SPRITE_STEP]);
  if (screen == nullptr || sprites == nullptr) {
    initialised = 1;
    Close();
    WriteStdout(" \xFE Critical error: No memory for screen buffer.\n");
    return 0;
  }
  spriteCount = 0;
  spriteCapacity = SPRITE_STEP;
  nextHandle = 1;
  dirty.count = -1;
  dirty.area = 0;
  dirty.areaLimit = modeInfo.height * (modeInfo.pixelsPerLine / 2);
  dirty.bounds = {0, 0, modeInfo.pixelsPerLine - 1, modeInfo.height - 1};
  initialised = 1;
  return 1;
}

void CVideo::Close() {
  if (!initialised) return;
  screen.reset();
  sprites.reset();
  VesaClose();
  initialised = 0;
}
