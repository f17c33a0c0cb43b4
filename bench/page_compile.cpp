// The page compiler's time against the size of what it reads: each kind of
// markup compiled at N and at 2N bytes, with the sample magazine's own fonts.
// Every construct is read once, so twice the markup takes twice the time:
// the ratio printed for each pair should be about 2. The constructs are
// those a hostile or a prolific author makes long: one line of '{' (each an
// unfinished style span), style spans nested and closed, many short
// paragraphs, many directives, one word longer than any line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "author/build.h"
#include "author/page_compiler.h"
#include "ratio.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t BASE_BYTES = size_t(1) << 19;  // N: 512 KiB

// `unit` repeated to at least `bytes`.
std::string Repeat(std::string_view unit, size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  return out;
}

// The markup of each kind, `bytes` long.
std::string Source(int kind, size_t bytes) {
  switch (kind) {
    case 0: return Repeat("{", bytes) + "\n";
    case 1: return Repeat("{accent a {heading b} c} ", bytes) + "\n";
    case 2: return Repeat("A short paragraph, *with* a [link](#1) in it.\n\n", bytes);
    case 3: return Repeat("@margin 10 20\n@tabs 40 80 120\n@align center\n@style aside 5\n% a comment\n", bytes);
    default: return Repeat("x", bytes) + "\n";
  }
}

const char* const KIND_NAMES[] = {"OpenBraces", "NestedSpans", "ShortParagraphs", "Directives", "LongWord"};
constexpr int KINDS = 5;

void Compile(benchmark::State& state) {
  static CFontSet fonts;
  static bool loaded = false;
  std::string error;
  if (!loaded && !fonts.LoadFolder(fs::path(VETRA_BENCH_MAGAZINE) / BUILD_FOLDER, error)) {
    return state.SkipWithError(error.c_str());
  }
  loaded = true;
  const std::string source = Source(int(state.range(0)), BASE_BYTES * size_t(state.range(1)));
  PageOptions options;
  options.fonts = &fonts;
  options.selfName = "bench.tda";
  for (auto _ : state) {
    PageResult result = CompilePage(source, options);
    benchmark::DoNotOptimize(result.errors.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
  state.SetLabel(std::to_string(source.size() >> 10) + " KiB");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int kind = 0; kind < KINDS; ++kind) {
    const std::string name = std::string("Compile") + KIND_NAMES[kind];
    benchmark::RegisterBenchmark(name.c_str(), Compile)
        ->Args({kind, 1})
        ->Args({kind, 2})
        ->ArgNames({"kind", "x"})
        ->Unit(benchmark::kMillisecond);
    const std::string base = name + "/kind:" + std::to_string(kind);
    // Twice the markup against once: the printed ratio is the time's.
    pairs.emplace_back(base + "/x:2", base + "/x:1");
  }
  return RunWithRatios(argc, argv, std::move(pairs));
}
