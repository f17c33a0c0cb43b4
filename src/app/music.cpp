#include "app/music.h"

#include <cstring>

#include "soundkit/binfile.h"
#include "soundkit/xm.h"

char currentMusic[MUSIC_NAME_SIZE] = "silence";  // MUSIC_SILENCE

namespace {


// The one module record, reused by every switch.
XmModule module;
bool playerStarted = false;

}  // namespace

void SwitchMusic(const char* name, CResource& resources) {
  if (std::strcmp(currentMusic, MUSIC_SILENCE) != 0) {
    if (playerStarted) XmStop();
    playerStarted = false;
    XmFreeModule(module);
  }
  size_t length = strnlen(name, MUSIC_NAME_SIZE - 1);
  std::memcpy(currentMusic, name, length);
  currentMusic[length] = '\0';
  if (std::strcmp(name, MUSIC_SILENCE) == 0) return;

  uint8_t* bytes = resources.Get(name);
  int loaded;
  {
    // The view spans the resource as held, whatever its size: the loader
    // never reads past the module's bytes, and a large module loads whole.
    mbinfile view(bytes, resources.Size(name));
    loaded = XmLoadModule(module, view);
    view.Close();
  }
  resources.Release(name);  // the loader kept its own copy
  if (loaded != XM_OK) return;
  if (!XmLoadSamples(module)) return;
  if (!XmPlay(module)) return;
  playerStarted = true;
  XmSetLoop(1);
}
