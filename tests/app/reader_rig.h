// The reader's four objects over the fixture magazine on a headless
// machine, set up as the start-up order leaves them before the covers.
#pragma once

#include "app/music.h"
#include "app/reader.h"
#include "support/fixture_magazine.h"
#include "support/headless.h"

struct ReaderRig {
  TempDir dir;
  HeadlessMachine m;
  CReader reader;
  CResource& resources = reader.resources;
  CPage& page = reader.page;
  CVideo& video = reader.video;
  CMouse& mouse = reader.mouse;
  ImsSettings& sound = reader.sound;

  ReaderRig() {
    WriteFixtureMagazine(dir);
    m->Files().SetCurrentDirectory(dir.Path());
    reader.StartUp();
  }
  ~ReaderRig() { reader.ShutDown(); }
  HeadlessHost& Host() { return *m.host; }
};
