// A headless machine for tests: powered on for the test's scope, its host
// reachable for scripting and inspection.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "hosts/headless/headless_host.h"
#include "machine/machine.h"
#include "machine/vbe_bios.h"

struct HeadlessMachine {
  HeadlessHost* host;
  std::unique_ptr<Machine> machine;

  // The host's terminal is not interactive and its audio output plays to
  // nobody unless the test pulls: the sound kit starts without its set-up
  // screen, on the headless output.
  HeadlessMachine() {
    auto h = std::make_unique<HeadlessHost>();
    host = h.get();
    machine = std::make_unique<Machine>(std::move(h));
  }
  Machine& operator*() { return *machine; }
  Machine* operator->() { return machine.get(); }
  int Run(const std::function<int()>& entry) { return machine->Run(entry); }
};

// A fresh, empty directory under the system's temporary directory, removed
// with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path; }
  // Writes `bytes` to Path()/relative, making folders on the way.
  void Write(const std::filesystem::path& relative, const std::vector<uint8_t>& bytes) const;
  void Write(const std::filesystem::path& relative, std::string_view text) const;

 private:
  std::filesystem::path path;
};
