/*
 * Shows a cover picture from the resource store as a centred sprite and waits until its time runs
 * out, a key waits, the left button clicks or a leave is asked for. It then removes the sprite and
 * releases the resource. Before its cover, the intro waits 50 ms and starts the first tune.
 */
#include "app/covers.h"

#include "app/music.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "resource/resource.h"
#include "video/video.h"

namespace {

constexpr uint32_t kIntroPauseMs = 50;
constexpr uint32_t kIntroDisplayMs = 6000;
constexpr uint32_t kOutroDisplayMs = 8000;

// Each wait polls, then gives the processor away for a millisecond.
void ShowCover(const char* name, uint32_t limitMs, CResource& resources, CVideo& video,
               CMouse& mouse) {
  uint8_t* bytes = resources.Get(name);
  Image16 cover = ImageFromBytes(bytes, resources.Size(name));
  int handle = video.AddSpriteCentred(&cover, SPRITE_VISIBLE);
  video.Update();
  uint32_t start = ClockMs();
  for (;;) {
    // Polling first means the click test below sees this pass's button state.
    MousePoll(mouse);
    // The unsigned subtraction keeps the elapsed time right even when ClockMs wraps past 2^32.
    if (uint32_t(ClockMs() - start) >= limitMs) break;
    if (KeyWaiting()) break;
    if (mouse.leftClick) break;
    if (LeaveRequested()) break;
    SleepMs(1);
  }
  video.RemoveSprite(handle);
  resources.Release(name);
}

}  // namespace

void ShowIntroCover(CResource& resources, CVideo& video, CMouse& mouse) {
  uint32_t start = ClockMs();
  while (uint32_t(ClockMs() - start) < kIntroPauseMs) SleepMs(1);
  SwitchMusic(MUSIC_FIRST_TUNE, resources);
  ShowCover("s_cover.btm", kIntroDisplayMs, resources, video, mouse);
}

void ShowOutroCover(CResource& resources, CVideo& video, CMouse& mouse) {
  ShowCover("s_endcov.btm", kOutroDisplayMs, resources, video, mouse);
}
