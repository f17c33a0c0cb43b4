// The magazine check: reads a pack or a folder as the reader would and finds
// what would go wrong in it: resources that the reader asks for by name and
// cannot get, links to missing files or pages, pictures missing or reaching
// past the page, text past the page, modules that the music loader refuses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct CheckFinding {
  std::string file;  // the resource concerned
  int page = 0;      // its page, 0 for the whole file
  std::string message;
};

struct CheckReport {
  std::vector<CheckFinding> findings;
  int filesChecked = 0;
  int pagesChecked = 0;
  std::string source;  // what was read: the pack, or the folder
};

// False with `error` set when the path cannot be read at all.
bool CheckMagazine(const std::filesystem::path& path, CheckReport& report, std::string& error);

// "file: page 3: message" or "file: message".
std::string FormatFinding(const CheckFinding& finding);

// Why the music loader would refuse these bytes as a module; empty when it
// would take them.
std::string ModuleProblem(const std::vector<uint8_t>& bytes);
