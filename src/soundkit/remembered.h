// The last set-up chosen on the set-up screen, kept between runs as a few
// lines of text: a first line that names the format, then one "key=value"
// line each for the device and the mixer settings. A text that is not
// exactly that (another format, an unknown or repeated key, a value out of
// range, a control character) is refused whole: nothing of it is taken.
#pragma once

#include <string>
#include <string_view>

#include "soundkit/ims.h"

// The name the host keeps the text under.
inline constexpr char REMEMBERED_SETUP_NAME[] = "sound.conf";

std::string FormatRememberedSetup(const ImsSettings& settings, const std::string& device);

// True with the remembered fields set in `settings` and the device's name in
// `device`; false with both untouched.
bool ParseRememberedSetup(std::string_view text, ImsSettings& settings, std::string& device);
