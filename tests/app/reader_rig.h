// The reader's four objects over the fixture magazine on a headless
// machine, set up as the start-up order leaves them before the covers.
#pragma once

#include "app/music.h"
#include "input/mouse.h"
#include "page/page.h"
#include "resource/resource.h"
#include "soundkit/ims.h"
#include "support/fixture_magazine.h"
#include "support/headless.h"
#include "video/video.h"

struct ReaderRig {
  TempDir dir;
  HeadlessMachine m;
  CResource resources;
  CPage page;
  CVideo video;
  CMouse mouse{};
  ImsSettings sound{};

  ReaderRig() {
    WriteFixtureMagazine(dir);
    m->Files().SetCurrentDirectory(dir.Path());
    ImsFillDefaults(sound);
    ImsInit(sound);
    resources.Open(nullptr);
    MouseInit(mouse);
    video.Init();
    MouseReset(mouse);
    page.LoadFonts(&resources);
  }
  ~ReaderRig() {
    SwitchMusic("silence", resources);
    ImsClose();
    video.Close();
    page.ReleaseFonts();
  }
  HeadlessHost& Host() { return *m.host; }
};
