// Prints, after the benchmarks have run, how each of ours compares with its
// peer: the peer's time per iteration divided by ours (above 1: ours is
// faster), with both times. Times are CPU time of the benchmark's thread, which
// a busy machine disturbs less than wall time; with --benchmark_repetitions,
// the median of the repetitions. A peer named "A|B" is the faster of A and
// B: the peer's best option.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Each pair: (ours, peer), by benchmark name.
  explicit CRatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double seconds = run.GetAdjustedCPUTime() * Scale(run.time_unit);
      const std::string name = Name(run);
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !medians.count(name)) {
        times[name] = seconds;
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        // With repetitions, the median of them stands for the benchmark.
        times[name] = seconds;
        medians.insert(name);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [ours, peer] : pairs) {
      auto a = times.find(ours);
      std::string best;
      double bestTime = 0;
      size_t start = 0;
      while (start <= peer.size()) {
        size_t bar = peer.find('|', start);
        std::string name = peer.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        auto b = times.find(name);
        if (b != times.end() && (best.empty() || b->second < bestTime)) {
          best = name;
          bestTime = b->second;
        }
        if (bar == std::string::npos) break;
        start = bar + 1;
      }
      if (a == times.end() || best.empty() || a->second <= 0) continue;
      const double ratio = a->second <= bestTime ? bestTime / a->second : a->second / bestTime;
      std::printf("ratio %-24s %9.2f us  against %-24s %9.2f us: %.2fx %s\n", ours.c_str(), a->second * 1e6,
                  best.c_str(), bestTime * 1e6, ratio, a->second <= bestTime ? "faster" : "slower");
    }
    std::fflush(stdout);
  }

 private:
  // The benchmark's name without the repetitions that the command line adds.
  static std::string Name(const Run& run) {
    std::string name = run.run_name.str();
    const size_t repeats = name.find("/repeats:");
    if (repeats != std::string::npos) {
      const size_t end = name.find('/', repeats + 1);
      name.erase(repeats, end == std::string::npos ? std::string::npos : end - repeats);
    }
    return name;
  }
  static double Scale(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e-9;
      case benchmark::kMicrosecond: return 1e-6;
      case benchmark::kMillisecond: return 1e-3;
      default: return 1.0;
    }
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  std::map<std::string, double> times;  // seconds per iteration
  std::set<std::string> medians;        // names whose time is a median
};

// The main of a benchmark program that prints the ratios of `pairs`.
inline int RunWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CRatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
