// Compiles a tune description into an XM module: synthesises each
// instrument's sample and lays out the song.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xm/tune_song.h"
#include "xm/xm_module.h"

XmModuleData CompileTune(const TuneSong& song);

// Reads, compiles and writes in one: returns 1 with the module's bytes, or 0
// with `error` set ("FILE:LINE: what is wrong" for faults of the text).
int BuildTune(std::string_view text, std::string_view fileName, std::vector<std::uint8_t>& bytes, std::string& error);
