#include "reader_process.h"

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/viewer.h"
#include "format/utf8.h"
#include "machine/machine.h"
#include "machine/magazine.h"

namespace {

constexpr int STATUS_NO_MAGAZINE = 1;

// The magazine argument pointed at in the machine's files; "" when done (or
// when there is none), else the line that says why the run cannot go on.
std::string ChooseMagazine(Machine& machine, int argc, char** argv) {
  std::vector<std::string> magazines = MagazineArguments(argc, argv);
  if (magazines.empty()) return {};
  if (magazines.size() > 1) {
    std::string line = "more than one magazine given: ";
    for (size_t i = 0; i < magazines.size(); ++i) line += (i > 0 ? ", " : "") + EscapedForLine(magazines[i]);
    return line;
  }
  return ResolveMagazine(machine.Files(), magazines.front());
}

}  // namespace

int RunReader(Machine& machine, int argc, char** argv) {
  return machine.Run([&] {
    // --help and --version are answered whatever else is given.
    if (AnswerInformationSwitch(argc, argv)) return 0;
    std::string problem = ChooseMagazine(machine, argc, argv);
    if (!problem.empty()) {
      // The host's own text (UTF-8): a path is shown as the user typed it,
      // its control characters escaped.
      machine.GetHost().WriteStderr("vetra: " + problem + "\n");
      return STATUS_NO_MAGAZINE;
    }
    return RunViewer(argc, argv);
  });
}
