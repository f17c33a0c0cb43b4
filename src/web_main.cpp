// The reader's process in a browser page: a PC shown on the page's canvas,
// the reader run on the magazine that the page put in /magazine.
#include <memory>

#include "machine/machine.h"
#include "hosts/web/web_host.h"
#include "reader_process.h"

int main(int argc, char** argv) {
  Machine machine(std::make_unique<WebHost>());
  int status = RunReader(machine, argc, argv);
  machine.PowerOff();
  return status;
}
