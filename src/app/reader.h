// The reader's run, one owner for the program, the test rigs and any other
// host: the four long-lived objects and the sound settings, the start-up
// steps up to the covers, the covers and the panel, and the shutdown steps.
#pragma once

#include <memory>

#include "input/mouse.h"
#include "page/page.h"
#include "resource/resource.h"
#include "soundkit/ims.h"
#include "video/video.h"

class CPackWatch;

class CReader {
 public:
  CReader();
  // Puts back what is still started (the sound kit, with its music
  // silenced, and the mouse), as when a missing resource ends the process
  // early; the display and the store close as their owners go.
  ~CReader();
  CReader(const CReader&) = delete;
  CReader& operator=(const CReader&) = delete;

  // The whole run: start-up, the intro cover with the first tune (or the
  // first tune alone), the panel until the user leaves, the outro cover,
  // shutdown, the exit text screen. The exit status: 0 after a normal run
  // and after the orderly failures at start-up, 1 when the display could
  // not be set up.
  int Run(bool introEnabled);

  // Start-up up to the covers: the sound kit with its default settings, the
  // store (the pack, else the data directory alone), the mouse, the display,
  // the mouse again for the graphics screen, the fonts, waiting keys
  // discarded. False after an orderly failure (its message printed, what
  // was started put back), with Status() the exit status to end with.
  bool StartUp();
  int Status() const { return status; }

  // Shutdown after the outro cover, up to the exit text screen: the music
  // silenced, the sound kit closed, the display closed (the previous mode
  // returns), the fonts released, the mouse reset.
  void ShutDown();

  CResource resources;
  CPage page;
  CVideo video;
  CMouse mouse{};
  ImsSettings sound{};
  // Read the pack again whenever it changes on disk (--watch).
  bool watch = false;

 private:
  // With `watch`: holds the pack in memory from the start, and takes or
  // refuses each new one.
  std::unique_ptr<CPackWatch> packWatch;
  void CloseSoundKit();
  void CloseMouse();

  bool soundKitStarted = false;
  bool mouseSet = false;
  int status = 0;
};

// Reads keys until none is waiting.
void DiscardKeys();
