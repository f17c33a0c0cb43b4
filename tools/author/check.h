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
  bool warning = false;  // worth knowing, but the magazine works
  int link = -1;         // the link of the page concerned, in the file's order
  int picture = -1;      // the picture of the page concerned
  std::string source;    // "source:line" where the problem was written, when known
};

struct CheckReport {
  std::vector<CheckFinding> findings;
  int filesChecked = 0;
  int pagesChecked = 0;
  std::string source;  // what was read: the pack, or the folder
};

// False with `error` set when the path cannot be read at all.
bool CheckMagazine(const std::filesystem::path& path, CheckReport& report, std::string& error);

// The findings that are problems, not warnings.
int ProblemCount(const CheckReport& report);

// Each finding's place in its source, where the build left the map of it:
// NAME.lines in the build folder beside the pack (or in the folder checked).
void AttachSources(CheckReport& report, const std::filesystem::path& magazine);

// "file: page 3: message" or "file: message"; "warning: " before a warning,
// and "source:line: " before either when the source is known.
std::string FormatFinding(const CheckFinding& finding);

// Why the music loader would refuse these bytes as a module; empty when it
// would take them.
std::string ModuleProblem(const std::vector<uint8_t>& bytes);
