/*
 * Keeps the program's settings as small files in the user's XDG config folder. SettingsFile builds
 * the path and returns an empty one when no absolute folder is known; the read and write functions
 * accept that empty path, reporting a failed read or an error message.
 */
#include "hosts/desktop/settings_files.h"

#include <cstdlib>
#include <system_error>

#include "files/file_error.h"
#include "files/safe_read.h"
#include "files/safe_write.h"
#include "files/shown.h"

namespace {

// Files larger than this many bytes are not read as settings.
constexpr int64_t MOST_BYTES = 16384;

}  // namespace

std::filesystem::path SettingsFile(std::string_view name) {
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path folder;
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    folder = std::filesystem::path(home) / ".config";
  }
  return folder / "vetra" / name;
}

// Returns false for an empty path, a missing, oversized or unreadable file, and leaves `text`
// unchanged in each of those cases.
bool ReadSettingsFile(const std::filesystem::path& file, std::string& text) {
  if (file.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  try {
    CInputFile in(file);
    if (in.Size() > MOST_BYTES) return false;
    std::vector<uint8_t> bytes = in.ReadAll();
    text.assign(bytes.begin(), bytes.end());
    return true;
  } catch (const CFileError&) {
    return false;
  }
}

// Returns an empty string on success, or a message saying what failed.
std::string WriteSettingsFile(const std::filesystem::path& file, std::string_view text) {
  if (file.empty()) return "no settings folder (neither XDG_CONFIG_HOME nor HOME is set)";
  std::error_code ec;
  // The folders are created first, so the first write works where the settings folder does not yet
  // exist.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return Shown(file.parent_path()) + ": " + ec.message();
  try {
    WriteFileText(file, text);
  } catch (const CFileError& e) {
    return e.what();
  }
  return {};
}
