// The whole-magazine build: a manifest into one pack, in one step. Each
// resource is made into a build folder beside the pack, and made again only
// when what it is made from has changed: a record there keeps, for each
// resource, a hash of its sources, its options and the tool's version stamp
// (its version and the build id the linker gave it).
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "author/manifest.h"

// The build folder, inside the output folder beside the pack.
inline constexpr const char* BUILD_FOLDER = ".build";
// Beside each page file made there, the map of its source: the source's path,
// then a line for each page ("page N LINE"), link ("link N K LINE") and
// picture ("picture N K LINE"), that checks name problems by.
inline constexpr const char* SOURCE_MAP_SUFFIX = ".lines";

// What makes each kind of resource. Each throws an exception with a one-line
// message when it fails.
struct BuildTools {
  // A font's .tdf at `output`, its .tds beside it.
  std::function<void(const ManifestEntry&, const std::filesystem::path& source,
                     const std::filesystem::path& output, CodePage)> font;
  std::function<void(const ManifestEntry&, const std::filesystem::path& source,
                     const std::filesystem::path& output)> picture, tune, screen;
  // The pack from (resource name, file) pairs.
  std::function<void(const std::vector<std::pair<std::string, std::filesystem::path>>& entries,
                     const std::filesystem::path& pack)> pack;
};

// The converters, the tune compiler and the pack writer of vetra-mag.
BuildTools DefaultBuildTools();

struct BuildOptions {
  std::filesystem::path magazine;  // its folder, or its manifest
  std::filesystem::path out;       // where the pack goes; the build folder is out/.build
  bool force = false;              // make everything again
  bool check = true;               // check the pack when it is made
  // Asked between the steps (each resource, the pack, its check): when it
  // answers true the build ends there, with status 1. Every file a step
  // writes is whole or absent, so the last good pack stays as it was.
  std::function<bool()> stopRequested;
};

// Builds; the status (0 done, 1 failed, found problems or was stopped). What
// is made goes to `log`, errors and problems to `err`.
int BuildMagazine(const BuildOptions& options, const BuildTools& tools, std::ostream& log, std::ostream& err);

// The font file a manifest names: as a path from the magazine's folder, or
// by file name in its fonts/ folder or in the system's font folders.
std::filesystem::path FindFontFile(const std::filesystem::path& magazine, const std::string& source);
