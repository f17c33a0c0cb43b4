// vetra-mag ls: the entries of a pack.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "lib/pack_reader.h"
#include "files/shown.h"
#include "mag/commands.h"

namespace {

void RunLs(const std::filesystem::path& file) {
  CPackReader reader(file);
  // The header uses the same column widths as the row format below, so the columns line up.
  std::printf("%-14s %10s %10s  %s\n", "name", "size", "stored", "method");
  // The totals are 64-bit, because the sizes of many entries, each printed as an int, can add up
  // past what an int holds.
  int64_t size = 0;
  int64_t stored = 0;
  for (const PackListing& e : reader.Entries()) {
    std::printf("%-14s %10d %10d  %s\n", PrintableName(e.name).c_str(), e.size, e.storedSize,
                e.compressed ? "lzo1x" : "plain");
    size += e.size;
    stored += e.storedSize;
  }
  // The totals are cast to long long so that they match %lld whatever int64_t is on the platform.
  std::printf("%zu entries, %lld bytes, %lld stored\n", reader.Entries().size(), (long long)size,
              (long long)stored);
}

}  // namespace

void AddLsCommand(CLI::App& app) {
  auto file = std::make_shared<std::filesystem::path>();
  CLI::App* cmd = app.add_subcommand("ls", "List the entries of a pack");
  cmd->footer(
      "One line per entry, in the pack's order: name, size, stored size, method (lzo1x or plain).");
  cmd->add_option("pack", *file, "The pack to list")->required();
  cmd->callback([file] { RunLs(*file); });
}
