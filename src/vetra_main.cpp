// The reader's process: a PC with a window, the reader run on it.
#include <memory>

#include "machine/machine.h"
#include "machine/sdl_host.h"
#include "reader_process.h"

int main(int argc, char** argv) {
  Machine machine(std::make_unique<SdlHost>());
  int status = RunReader(machine, argc, argv);
  machine.PowerOff();
  return status;
}
