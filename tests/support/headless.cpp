/*
 * Gives tests a fresh folder. The constructor makes it with mkdtemp under the system temporary
 * directory, Write puts files beneath it and creates their parent folders, and the destructor
 * removes the whole tree.
 */
#include "support/headless.h"

#include <cstdlib>
#include <fstream>
#include <string>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vetra-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX of the buffer in place and returns null when it fails; the path
  // then stays empty.
  char* made = mkdtemp(pattern.data());
  path = made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing, and an empty path from a failed
  // mkdtemp is left alone.
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void TempDir::Write(const std::filesystem::path& relative, const std::vector<uint8_t>& bytes) const {
  auto full = path / relative;
  std::filesystem::create_directories(full.parent_path());
  // The binary mode writes the bytes unchanged, with no newline translation.
  std::ofstream f(full, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void TempDir::Write(const std::filesystem::path& relative, std::string_view text) const {
  Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}
