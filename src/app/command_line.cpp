/*
 * Reads the viewer's arguments in separate passes, each scanning argv from index 1 on its own, so
 * switches may come in any order and none uses up another. One table of intro switches serves both
 * IntroEnabled and MagazineArguments, so "nointro", which has no dash, is still kept out of the
 * magazine list. Help and version are answered by whichever of the two comes first.
 */
#include "app/command_line.h"

#include <strings.h>

#include <cstring>

#include "format/pack_format.h"
#include "platform/dos.h"

namespace {

constexpr const char* kIntroSwitches[] = {"/nointro", "nointro", "-i", "intro_off", "-intro"};
constexpr char kHelpSwitch[] = "--help";
constexpr char kWatchSwitch[] = "--watch";
constexpr char kVersionSwitch[] = "--version";

// strcasecmp ignores ASCII letter case and compares the whole string, so "-I" matches but
// "-intro2" does not.
bool IsIntroSwitch(const char* argument) {
  for (const char* s : kIntroSwitches) {
    if (strcasecmp(argument, s) == 0) return true;
  }
  return false;
}

}  // namespace

// Any one intro switch turns the intro off, and repeating it changes nothing.
int IntroEnabled(int argc, char** argv) {
  int enabled = 1;
  for (int i = 1; i < argc; ++i) {
    if (IsIntroSwitch(argv[i])) enabled = 0;
  }
  return enabled;
}

// The compare is exact and case-sensitive, so "--WATCH" does not count.
int WatchEnabled(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kWatchSwitch) == 0) return 1;
  }
  return 0;
}

// The first of the two switches met wins: "--version --help" prints only the version.
int AnswerInformationSwitch(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kHelpSwitch) == 0) {
      // The pack's file and folder names come from the pack format's constants, so the usage text
      // follows them if they change.
      const std::string packName = pack::FILE_NAME;
      const std::string dataName = pack::DATA_FOLDER;
      const std::string usage =
          "Usage: vetra [SWITCHES] [MAGAZINE]\n"
          "Reads the magazine MAGAZINE: a folder that holds " + packName + " (or a folder " + dataName + "/),\n"
          "or a pack file of any name with its folder " + dataName + "/ beside it. Without MAGAZINE,\n"
          "reads " + packName + " (or the folder " + dataName + "/) in the current directory.\n"
          "  /nointro, nointro, -i, intro_off, -intro   start without the intro cover\n"
          "  --video-path=auto|surface|texture   how the window is drawn: the window's surface,\n"
          "              or a texture for a GPU (auto: chosen for the machine; also VETRA_VIDEO_PATH)\n"
          "  --watch     read the pack again whenever it changes on disk, on the same page\n"
          "  --help      show this help\n"
          "  --version   show the version\n"
          "In the reader: the mouse turns pages and follows links; F1 to F4 choose the music,\n"
          "F5 silences it; the arrows, the wheel, Page Up, Page Down and Space turn pages;\n"
          "Home opens the contents; Backspace or the right button goes back;\n"
          "Esc twice leaves; F11 or Alt+Enter toggles full screen; F12 saves the screen.\n";
      WriteStdout(usage.c_str());
      return 1;
    }
    if (std::strcmp(argv[i], kVersionSwitch) == 0) {
      WriteStdout("vetra " VETRA_VERSION "\n");
      return 1;
    }
  }
  return 0;
}

std::vector<std::string> MagazineArguments(int argc, char** argv) {
  std::vector<std::string> magazines;
  for (int i = 1; i < argc; ++i) {
    // Any other argument that begins like a switch is ignored, as it always
    // was; a magazine of such a name is given as ./-name.
    if (IsIntroSwitch(argv[i]) || argv[i][0] == '-') continue;
    magazines.emplace_back(argv[i]);
  }
  return magazines;
}
