/*
 * Turns the set-up into text and back, both driven by the one FIELDS table, so the keys written
 * are exactly the keys accepted. Parsing reads into a copy and writes `settings` and `device` only
 * once every line has passed, so a refused text changes neither.
 */
#include "soundkit/remembered.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace {

constexpr std::string_view FIRST_LINE = "vetra sound settings 1";
constexpr size_t MOST_BYTES = 4096;
constexpr size_t DEVICE_MOST_BYTES = 256;

struct Field {
  const char* key;
  // A pointer to member, so each entry reads and writes its own ImsSettings field.
  int32_t ImsSettings::*member;
  int32_t least;
  int32_t most;
};

constexpr Field FIELDS[] = {
    {"rate", &ImsSettings::rate, IMS_MIN_RATE, IMS_MAX_RATE},
    {"sixteen-bit", &ImsSettings::sixteenBit, 0, 1},
    {"stereo", &ImsSettings::stereo, 0, 1},
    {"interpolation", &ImsSettings::interpolation, 0, 1},
    {"amplify", &ImsSettings::amplify, 0, IMS_MAX_AMPLIFY},
    {"panning", &ImsSettings::panning, -200, 200},
};

bool PlainText(std::string_view s) {
  for (unsigned char c : s) {
    // Control characters, carriage return among them, are refused; bytes above 0x7F pass, so a
    // device name in UTF-8 is kept.
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

std::string FormatRememberedSetup(const ImsSettings& settings, const std::string& device) {
  std::string text(FIRST_LINE);
  text += "\ndevice=" + device + "\n";
  for (const Field& f : FIELDS) text += std::string(f.key) + "=" + std::to_string(settings.*f.member) + "\n";
  return text;
}

bool ParseRememberedSetup(std::string_view text, ImsSettings& settings, std::string& device) {
  // The final newline means every find in the loop below succeeds, so `end` is never npos.
  if (text.size() > MOST_BYTES || text.empty() || text.back() != '\n') return false;
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // One line per key, and each key may appear only once, so every key must be present, in any
  // order.
  if (lines.size() != 2 + std::size(FIELDS) || lines[0] != FIRST_LINE) return false;

  ImsSettings read = settings;
  std::string name;
  // Slot 0 marks the device line, slot f + 1 the field FIELDS[f].
  bool seen[std::size(FIELDS) + 1] = {};
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || !PlainText(line)) return false;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "device") {
      if (seen[0] || value.empty() || value.size() > DEVICE_MOST_BYTES) return false;
      seen[0] = true;
      name = value;
      continue;
    }
    size_t f = 0;
    while (f < std::size(FIELDS) && key != FIELDS[f].key) ++f;
    if (f == std::size(FIELDS) || seen[f + 1]) return false;
    seen[f + 1] = true;
    int32_t number = 0;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    auto [end, error] = std::from_chars(first, last, number);
    // from_chars takes an optional '-' but no '+' or spaces, and the whole value must be consumed:
    // "44100x" stops early and is refused.
    if (error != std::errc() || end != last || value.empty() || number < FIELDS[f].least ||
        number > FIELDS[f].most) {
      return false;
    }
    read.*FIELDS[f].member = number;
  }
  settings = read;
  device = name;
  return true;
}
