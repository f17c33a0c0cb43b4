// The reader's process: a PC with a window, the viewer run on it.
#include <memory>

#include "app/viewer.h"
#include "machine/machine.h"
#include "machine/sdl_host.h"

int main(int argc, char** argv) {
  Machine machine(std::make_unique<SdlHost>());
  int status = machine.Run([&] { return RunViewer(argc, argv); });
  machine.PowerOff();
  return status;
}
