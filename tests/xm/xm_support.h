// Helpers for the XM tests: the reader's acceptance checks on a module's
// first bytes, and loading and rendering through libopenmpt.
#pragma once

#include <cstdint>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// What the reader's loader refuses: the identification text, the 0x1A
// byte, a version below 1.04, no instruments.
inline bool PassesReaderChecks(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 80) return false;
  const std::string id(bytes.begin(), bytes.begin() + 17);
  const unsigned version = bytes[58] | (bytes[59] << 8);
  const unsigned instruments = bytes[72] | (bytes[73] << 8);
  return id == "Extended Module: " && bytes[37] == 0x1A && version >= 0x0104 && instruments != 0;
}

// A module loaded by libopenmpt, with what it wrote to its log.
struct Loaded {
  std::ostringstream log;
  std::unique_ptr<openmpt::module> module;
};

inline std::unique_ptr<Loaded> Load(const std::vector<std::uint8_t>& bytes) {
  auto loaded = std::make_unique<Loaded>();
  loaded->module = std::make_unique<openmpt::module>(bytes, loaded->log);
  return loaded;
}

// Renders `frames` frames of mono output at `rate`.
inline std::vector<float> RenderMono(openmpt::module& module, std::size_t frames, int rate) {
  std::vector<float> out(frames);
  std::size_t done = 0;
  while (done < frames) {
    const std::size_t n = module.read(rate, frames - done, out.data() + done);
    if (n == 0) break;
    done += n;
  }
  out.resize(done);
  return out;
}
