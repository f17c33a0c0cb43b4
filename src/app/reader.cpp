/*
 * Drives one run of the reader: StartUp brings up the sound kit, the store, the mouse and the
 * display in turn, and when a later step fails it puts back what was already started. Run then
 * shows the intro cover or starts the first tune, runs the panel, shows the outro cover, shuts
 * down and writes the exit screen. The soundKitStarted and mouseSet flags let ShutDown and the
 * destructor each close those two at most once.
 */
#include "app/reader.h"

#include "app/pack_watch.h"

#include "app/covers.h"
#include "app/exit_screen.h"
#include "app/music.h"
#include "app/panel.h"
#include "format/pack_format.h"
#include "platform/dos.h"

namespace {

constexpr int STATUS_NO_DISPLAY = 1;

}  // namespace

void DiscardKeys() {
  while (KeyWaiting()) ReadKey();
}

CReader::CReader() = default;

CReader::~CReader() {
  CloseSoundKit();
  CloseMouse();
}

void CReader::CloseSoundKit() {
  if (!soundKitStarted) return;
  SwitchMusic(MUSIC_SILENCE, resources);
  ImsClose();
  soundKitStarted = false;
}

void CReader::CloseMouse() {
  if (!mouseSet) return;
  MouseClose(mouse);
  mouseSet = false;
}

bool CReader::StartUp() {
  status = 0;
  ImsFillDefaults(sound);
  if (!ImsInit(sound)) {
    WriteStdout("IMS initialization error.\n");
    return false;
  }
  soundKitStarted = true;

  // With watch, the pack watch reads the pack into memory itself so that it can swap it later. A
  // failed open falls back to the data folder alone.
  if (watch) {
    packWatch = std::make_unique<CPackWatch>(pack::FILE_NAME);
    packWatch->OpenStore(resources);
  } else if (!resources.Open(pack::FILE_NAME)) {
    resources.Open(nullptr);
  }

  if (!MouseInit(mouse)) {
    // The mouse printed its message.
    resources.Close();
    CloseSoundKit();
    return false;
  }
  mouseSet = true;

  if (!video.Init()) {
    // The display could not be set up (its message is printed): end in order.
    CloseMouse();
    resources.Close();
    CloseSoundKit();
    status = STATUS_NO_DISPLAY;
    return false;
  }
  MouseReset(mouse);
  page.LoadFonts(&resources);
  DiscardKeys();
  return true;
}

void CReader::ShutDown() {
  CloseSoundKit();
  video.Close();
  page.ReleaseFonts();
  CloseMouse();
}

int CReader::Run(bool introEnabled) {
  if (!StartUp()) return status;

  if (introEnabled) {
    ShowIntroCover(resources, video, mouse);
  } else {
    SwitchMusic(MUSIC_FIRST_TUNE, resources);
  }
  DiscardKeys();

  RunPanel(resources, video, page, mouse, packWatch.get());

  ShowOutroCover(resources, video, mouse);
  DiscardKeys();
  ShutDown();
  WriteExitScreen(resources);
  resources.Close();
  return 0;
}
