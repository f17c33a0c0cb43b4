#include "app/viewer.h"

#include <exception>

#include "app/command_line.h"
#include "app/covers.h"
#include "app/exit_screen.h"
#include "app/music.h"
#include "app/panel.h"
#include "input/mouse.h"
#include "page/page.h"
#include "platform/dos.h"
#include "resource/resource.h"
#include "soundkit/ims.h"
#include "video/video.h"

namespace {

void DiscardKeys() {
  while (KeyWaiting()) ReadKey();
}

// What has been started and must be put back should the process end early
// (a missing resource ends it from inside the resource store): the sound kit
// and the mouse, as at a normal end. The display and the store close as
// their owners unwind.
class EarlyEndGuard {
 public:
  EarlyEndGuard(CResource& r, CMouse& m) : resources(r), mouse(m) {}
  ~EarlyEndGuard() {
    if (std::uncaught_exceptions() == 0) return;
    if (soundKit) {
      SwitchMusic("silence", resources);
      ImsClose();
    }
    if (mouseSet) MouseClose(mouse);
  }
  bool soundKit = false;
  bool mouseSet = false;

 private:
  CResource& resources;
  CMouse& mouse;
};

int Run(int introEnabled) {
  CResource resources;
  CPage page;
  CVideo video;
  CMouse mouse{};
  ImsSettings sound{};
  EarlyEndGuard started(resources, mouse);

  ImsFillDefaults(sound);
  if (!ImsInit(sound)) {
    WriteStdout("IMS initialization error.\n");
    return 0;
  }
  started.soundKit = true;

  if (!resources.Open("vetra2.dat")) resources.Open(nullptr);

  if (!MouseInit(mouse)) {
    resources.Close();
    ImsClose();
    started.soundKit = false;
    return 0;
  }
  started.mouseSet = true;

  if (!video.Init()) {
    // The display could not be set up (its message is printed): end in order.
    MouseClose(mouse);
    started.mouseSet = false;
    resources.Close();
    ImsClose();
    started.soundKit = false;
    return 1;
  }
  MouseReset(mouse);
  page.LoadFonts(&resources);
  DiscardKeys();

  if (introEnabled) {
    ShowIntroCover(resources, video, mouse);
  } else {
    SwitchMusic("music1.xm", resources);
  }
  DiscardKeys();

  RunPanel(resources, video, page, mouse);

  ShowOutroCover(resources, video, mouse);
  DiscardKeys();
  SwitchMusic("silence", resources);
  ImsClose();
  started.soundKit = false;
  video.Close();
  page.ReleaseFonts();
  MouseClose(mouse);
  started.mouseSet = false;
  WriteExitScreen(resources);
  resources.Close();
  return 0;
}

}  // namespace

int RunViewer(int argc, char** argv) {
  if (AnswerInformationSwitch(argc, argv)) return 0;
  return Run(IntroEnabled(argc, argv));
}
