// The input is a kept sound set-up (sound.conf), read as the kit reads it at
// start. A text that is refused leaves the settings and the device's name as
// they were; one that is taken gives values in their ranges and a device
// name of one plain line, and what it gives, written again, reads back the
// same.
#include <cstring>
#include <string>
#include <string_view>

#include "soundkit/remembered.h"

namespace {

bool SameSettings(const ImsSettings& a, const ImsSettings& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ImsSettings defaults;
  ImsFillDefaults(defaults);
  ImsSettings settings = defaults;
  std::string device = "before";
  if (!ParseRememberedSetup(text, settings, device)) {
    if (!SameSettings(settings, defaults) || device != "before") __builtin_trap();
    return 0;
  }
  if (settings.rate < IMS_MIN_RATE || settings.rate > IMS_MAX_RATE || settings.amplify < 0 ||
      settings.amplify > IMS_MAX_AMPLIFY || (settings.sixteenBit | settings.stereo | settings.interpolation) > 1 ||
      settings.sixteenBit < 0 || settings.stereo < 0 || settings.interpolation < 0 || settings.panning < -200 ||
      settings.panning > 200) {
    __builtin_trap();
  }
  if (device.empty()) __builtin_trap();
  for (unsigned char c : device) {
    if (c < 0x20 || c == 0x7F) __builtin_trap();
  }
  ImsSettings again = defaults;
  std::string deviceAgain;
  if (!ParseRememberedSetup(FormatRememberedSetup(settings, device), again, deviceAgain)) __builtin_trap();
  if (!SameSettings(again, settings) || deviceAgain != device) __builtin_trap();
  return 0;
}
