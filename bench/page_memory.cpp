// The authoring tool's peak memory while it compiles a page source, against
// the source's size: `vetra-mag page` run on generated sources of 1, 2, 4 and
// 8 MB, page markup and Markdown, with the sample magazine's fonts. Each run
// is a process of its own, so that its peak resident memory (ru_maxrss, the
// whole process: reading, compiling, writing) is its own. The goal is at most
// four times the source plus 50 MB; the table gives each peak beside that
// budget and their ratio (below 1: within it). A timed command, not a test:
//
//   build/default/bench/bench_page_memory [MB ...]
//   VETRA_MAG=/path/to/another/vetra-mag build/default/bench/bench_page_memory
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "author/build.h"
#include "support/headless.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double MB = 1e6;
constexpr double BUDGET_FACTOR = 4.0;
constexpr double BUDGET_FIXED = 50e6;

// Writes prose of 70-character lines into `file`, `bytes` of it: paragraphs
// of five lines with a blank line after each (or one paragraph), and `every`
// after every few paragraphs. Written as it is made, so that this process
// never holds the source: a child's peak resident memory counts its parent's
// from before the child's start (it is read across exec).
size_t WriteProse(const fs::path& file, size_t bytes, bool blankLines, const char* every, int paragraphsPerPage) {
  static const char* const WORDS[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy",
                                      "dog", "while", "music", "plays", "on", "page", "after", "page"};
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return 0;
  size_t written = 0;
  unsigned seed = 1;
  int lines = 0, paragraphs = 0;
  std::string line;
  auto put = [&](const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
    written += text.size();
  };
  while (written + 72 < bytes) {
    seed = seed * 1103515245u + 12345u;
    const char* word = WORDS[(seed >> 16) % 16];
    if (line.size() + 1 + std::char_traits<char>::length(word) > 70) {
      put(line + "\n");
      line.clear();
      if (++lines % 5 == 0 && blankLines) {
        put("\n");
        if (every != nullptr && ++paragraphs % paragraphsPerPage == 0) put(std::string(every) + "\n");
      }
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  std::fclose(out);
  return written;
}

struct Kind {
  const char* name;
  const char* file;
  bool blankLines;
  const char* every;  // a line put after every few paragraphs
};

const Kind KINDS[] = {
    {"markup, paragraphs", "src.txt", true, "@page"},
    {"markup, one paragraph", "src.txt", false, nullptr},
    {"Markdown, paragraphs", "src.md", true, nullptr},
    {"Markdown, one paragraph", "src.md", false, nullptr},
};

// Runs vetra-mag page on `source`; its peak resident bytes, and its status.
bool PeakOf(const std::string& program, const fs::path& source, const fs::path& fonts, const fs::path& out,
            long& peak, int& status) {
  std::vector<std::string> args = {program, "page", source.string(), "--fonts", fonts.string(), "-o",
                                   out.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  struct rusage usage {};
  int wait = 0;
  if (wait4(pid, &wait, 0, &usage) != pid) return false;
  peak = usage.ru_maxrss * 1024L;
  status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1, 2, 4, 8};  // MB
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  }
  const fs::path fonts = fs::path(VETRA_BENCH_MAGAZINE) / BUILD_FOLDER;
  // VETRA_MAG names another vetra-mag to measure, such as one built before a change.
  const char* other = std::getenv("VETRA_MAG");
  const std::string program = other != nullptr ? other : VETRA_MAG_PROGRAM;
  TempDir dir;
  std::printf("%-24s %8s %10s %8s %12s %8s  %s\n", "source", "MB", "peak MB", "x source", "budget MB",
              "ratio", "outcome");
  for (const Kind& kind : KINDS) {
    for (int mb : sizes) {
      const size_t bytes = size_t(mb * MB);
      const fs::path source = dir.Path() / kind.file;
      const size_t size = WriteProse(source, bytes, kind.blankLines, kind.every, 4);
      long peak = 0;
      int status = 0;
      if (!PeakOf(program, source, fonts, dir.Path() / "out.tda", peak, status)) {
        std::printf("%-24s %8d  cannot run %s\n", kind.name, mb, program.c_str());
        return 1;
      }
      const double budget = BUDGET_FACTOR * double(size) + BUDGET_FIXED;
      std::printf("%-24s %8.1f %10.1f %8.1f %12.1f %8.2f  %s\n", kind.name, double(size) / MB,
                  double(peak) / 1e6, double(peak) / double(size), budget / 1e6, double(peak) / budget,
                  status == 0 ? "compiled" : "refused");
    }
  }
  return 0;
}
