// Where a desktop host keeps settings between runs: one file a name in the
// folder vetra/ of the user's settings folder ($XDG_CONFIG_HOME, else
// ~/.config). Files are read only when they are regular and small, and
// written through the one safe write (a temporary file beside the target,
// renamed over it).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The file for `name`; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::filesystem::path SettingsFile(std::string_view name);

// False when the file is missing, not a regular file, larger than a few
// kilobytes, or unreadable.
bool ReadSettingsFile(const std::filesystem::path& file, std::string& text);

// "" when written, else why not (one line, naming the file).
std::string WriteSettingsFile(const std::filesystem::path& file, std::string_view text);
