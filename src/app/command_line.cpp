#include "app/command_line.h"

#include <strings.h>

#include <cstring>

#include "platform/dos.h"

namespace {

constexpr const char* kIntroSwitches[] = {"/nointro", "nointro", "-i", "intro_off", "-intro"};

}  // namespace

int IntroEnabled(int argc, char** argv) {
  int enabled = 1;
  for (int i = 1; i < argc; ++i) {
    for (const char* s : kIntroSwitches) {
      if (strcasecmp(argv[i], s) == 0) enabled = 0;
    }
  }
  return enabled;
}

int AnswerInformationSwitch(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      WriteStdout(
          "Usage: vetra [/nointro]\n"
          "Reads the magazine vetra2.dat (or the folder data/) in the current directory.\n"
          "  /nointro, nointro, -i, intro_off, -intro   start without the intro cover\n"
          "  --help      show this help\n"
          "  --version   show the version\n"
          "In the reader: the mouse turns pages and follows links; F1 to F4 choose the music,\n"
          "F5 silences it; the arrows turn pages; Backspace or the right button goes back;\n"
          "Esc twice leaves; F11 or Alt+Enter toggles full screen; F12 saves the screen.\n");
      return 1;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      WriteStdout("vetra " VETRA_VERSION "\n");
      return 1;
    }
  }
  return 0;
}
