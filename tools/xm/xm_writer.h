// Turns a song structure into the bytes of an Extended Module (XM 1.04).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xm/xm_module.h"

// Checks that the module fits the format's fixed fields and limits. Returns
// an empty string when it does, else a description of the first problem.
std::string CheckXm(const XmModuleData& module);

// Writes the module. Returns 1 and fills `bytes`, or 0 and describes the
// problem in `error` (the module is left unwritten).
int WriteXm(const XmModuleData& module, std::vector<std::uint8_t>& bytes, std::string& error);
