// Screenshots: what a graphics mode shows, saved as a PNG picture with 8 bits
// per colour under the next free name vetra-0001.png, vetra-0002.png, ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/host.h"

// The frame's pixels as rows of 8-bit red, green, blue. Fields narrower than
// 8 bits (5:6:5, 5:5:5) are widened by repeating their top bits, so that
// black stays black and full intensity becomes 255.
std::vector<uint8_t> FrameToRgb(const DisplayFrame& frame);

// Writes `frame` into `folder` under the first free name from vetra-0001.png
// to vetra-9999.png, never over an existing file. True with the file's name
// in `name`; false with the reason in `why`.
bool SaveScreenshot(const DisplayFrame& frame, const std::filesystem::path& folder,
                    std::string& name, std::string& why);
