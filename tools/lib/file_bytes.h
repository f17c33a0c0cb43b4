// Whole files as bytes on the host's file system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// The file's bytes; CToolError naming it when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);

// Writes `bytes` to `file` through a temporary file beside it that is renamed
// over it at the end, so that a failed write leaves no half file behind.
// CToolError naming it on failure.
void WriteFileBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// A path as it goes into a message.
std::string Shown(const std::filesystem::path& file);
