#include "hosts/desktop/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

// An address of no known transport: the D-Bus library refuses it without
// starting anything.
constexpr const char* NO_BUS = "disabled:";

// The socket the D-Bus library looks for when the address is not set.
bool RuntimeBusExists() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return false;
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st {};
  return stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

void SkipSessionBusAutolaunch() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr || RuntimeBusExists()) return;
  setenv("DBUS_SESSION_BUS_ADDRESS", NO_BUS, 0);
}
