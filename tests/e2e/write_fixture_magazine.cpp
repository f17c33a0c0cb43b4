// Writes the tests' fixture magazine (data/ with pictures, fonts, pages,
// tunes and the exit screen) into a folder, for runs of the real reader.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "support/fixture_magazine.h"
#include "support/headless.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_fixture_magazine <folder>\n");
    return 2;
  }
  TempDir made;
  WriteFixtureMagazine(made);
  std::filesystem::path to = std::filesystem::path(argv[1]) / "data";
  std::error_code ec;
  std::filesystem::create_directories(to, ec);
  if (!ec) {
    std::filesystem::copy(made.Path() / "data", to,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          ec);
  }
  if (ec) {
    std::fprintf(stderr, "write_fixture_magazine: %s: %s\n", to.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}
