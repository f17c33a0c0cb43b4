#include "app/viewer.h"

#include "app/command_line.h"
#include "app/exit_screen.h"
#include "platform/dos.h"
#include "resource/resource.h"

namespace {

void DiscardKeys() {
  while (KeyWaiting()) ReadKey();
}

}  // namespace

int RunViewer(int argc, char** argv) {
  if (AnswerInformationSwitch(argc, argv)) return 0;
  int introEnabled = IntroEnabled(argc, argv);
  (void)introEnabled;

  CResource resources;

  // The sound kit starts first, in text mode (its set-up screen).

  if (!resources.Open("vetra2.dat")) resources.Open(nullptr);

  // Mouse, display mode, mouse again for the graphics screen, fonts.

  DiscardKeys();
  // Intro cover with the first tune, or the first tune alone.
  DiscardKeys();
  // The panel.

  // Outro cover.
  DiscardKeys();
  // Silence, sound kit closed, display closed, fonts released, mouse reset.

  WriteExitScreen(resources);
  resources.Close();
  return 0;
}
