// The reader's process: a PC with a window, the reader run on it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "hosts/desktop/sdl_host.h"
#include "hosts/desktop/video_path.h"
#include "reader_process.h"

int main(int argc, char** argv) {
  // The window's drawing path is the host's own switch; the reader never sees it.
  std::vector<char*> args(argv, argv + argc);
  std::string problem;
  VideoPath path = TakeVideoPath(args, problem);
  if (!problem.empty()) {
    std::fprintf(stderr, "vetra: %s\n", problem.c_str());
    return 1;
  }
  args.push_back(nullptr);
  Machine machine(std::make_unique<SdlHost>(path));
  int status = RunReader(machine, int(args.size()) - 1, args.data());
  machine.PowerOff();
  return status;
}
