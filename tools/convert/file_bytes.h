// Whole-file reads and writes for the converters; failures become one-line
// errors naming the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vetra::convert {

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace vetra::convert
