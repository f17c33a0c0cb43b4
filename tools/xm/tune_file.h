// A tune description file compiled into an XM file: what `vetra-mag tune`
// and the magazine build run for each tune.
#pragma once

#include <filesystem>

// Reads the tune at `input`, compiles it and writes the module to `output`.
// CToolError with one line naming the file (and line) concerned on failure.
void CompileTuneFile(const std::filesystem::path& input, const std::filesystem::path& output);
