// Reads the text of a tune description (the format is described in
// docs/tunes.md).
#pragma once

#include <string>
#include <string_view>

#include "xm/tune_song.h"

// Returns 1 and fills `song`, or 0 with `error` set to "FILE:LINE: what is
// wrong", naming the first problem found.
int ParseTune(std::string_view text, std::string_view fileName, TuneSong& song, std::string& error);
