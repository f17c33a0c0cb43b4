#include "machine/magazine.h"

#include <filesystem>
#include <system_error>

#include "format/pack_format.h"
#include "format/utf8.h"

namespace fs = std::filesystem;

std::string ResolveMagazine(DosFiles& files, const std::string& path) {
  const std::string named = EscapedForLine(path) + ": ";
  if (path.empty()) return named + "no such file or folder";
  fs::path where(path);
  if (where.is_relative()) where = files.CurrentDirectory() / where;
  // Links are followed here, once: the user named the magazine, wherever it
  // lies. What the program opens later is kept beneath the real folder.
  std::error_code ec;
  fs::path real = fs::canonical(where, ec);
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) {
    return named + "no such file or folder";
  }
  if (ec) return named + ec.message();
  fs::file_status status = fs::status(real, ec);
  if (fs::is_regular_file(status)) {
    files.SetCurrentDirectory(real.parent_path());
    files.Alias(pack::FILE_NAME, real.filename());
    return {};
  }
  if (!fs::is_directory(status)) return named + "neither a folder nor a pack file";

  // The folder is searched as the program will search it: letter case ignored.
  const fs::path before = files.CurrentDirectory();
  files.SetCurrentDirectory(real);
  files.Alias({}, {});
  if (fs::is_regular_file(files.Resolve(pack::FILE_NAME), ec) ||
      fs::is_directory(files.Resolve(pack::DATA_FOLDER), ec)) {
    return {};
  }
  files.SetCurrentDirectory(before);
  return named + "holds neither " + pack::FILE_NAME + " nor a " + pack::DATA_FOLDER + " folder";
}
