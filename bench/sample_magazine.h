// The sample magazine as the reader shows it, for the benchmarks: the pack
// that vetra-mag builds from mag/ (bench/CMakeLists.txt builds it into the
// build tree), opened by the resource store on a headless machine, with the
// panel set up over its main menu exactly as the reader sets it up.
#pragma once

#include <memory>

#include "app/panel.h"
#include "input/mouse.h"
#include "page/page.h"
#include "resource/resource.h"
#include "support/headless.h"
#include "video/video.h"

struct SampleMagazine {
  HeadlessMachine machine;
  CResource resources;
  bool open = false;

  SampleMagazine() {
    machine->Files().SetCurrentDirectory(VETRA_BENCH_MAGAZINE);
    open = resources.Open(pack::FILE_NAME) == 1;
  }
};

// The reader's screen over the sample: panel, pointer, page, strips and the
// hidden highlights in the display list, the first frame composed.
struct SampleScreen : SampleMagazine {
  CVideo video;
  CPage page;
  CMouse mouse;
  std::unique_ptr<CPanel> panel;

  SampleScreen() {
    if (!open || !video.Init()) return;
    page.LoadFonts(&resources);
    panel = std::make_unique<CPanel>(resources, video, page, mouse);
    panel->SetUp();
    video.Update();
  }
  bool Ready() const { return panel != nullptr; }
};
