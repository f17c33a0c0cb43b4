// The tools that the build runs for each kind of resource.
#include "author/build.h"
#include "lib/file_bytes.h"
#include "lib/pack_writer.h"

BuildTools DefaultBuildTools() {
  BuildTools tools;
  tools.pack = [](const std::vector<std::pair<std::string, std::filesystem::path>>& entries,
                  const std::filesystem::path& pack) {
    CPackWriter writer;
    for (const auto& [name, file] : entries) writer.Add(name, ReadFileBytes(file));
    writer.Write(pack);
  };
  return tools;
}
