// The sound kit's cost of playing a module against the player library's own
// command-line player: the same generated module, 44,100 Hz, 16-bit stereo,
// 8-tap interpolation, two passes of the song, rendered by the kit (load,
// hand over, play looped, pulled in 125 ms buffers as the audio device does)
// and by openmpt123 writing to /dev/null. Both are CPU time; the counters
// give each and the kit's overhead in percent.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "soundkit/binfile.h"
#include "soundkit/ims.h"
#include "soundkit/xm.h"
#include "support/headless.h"
#include "support/xm_maker.h"

namespace {

constexpr int RATE = 44100;
constexpr int PASSES = 2;

XmMakerOptions BenchSong() {
  XmMakerOptions o;
  o.channels = 8;
  o.patterns = 8;
  o.rows = 64;
  o.tempo = 6;
  o.noteEvery = 1;  // a note on every channel on every row
  return o;
}

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double ThreadCpu() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

// Runs openmpt123 on `path`; its output goes to `outFd`. Answers its CPU
// time in seconds, or a negative number when it could not run.
double RunOpenmpt123(const std::string& path, int outFd) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(outFd, STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    std::string repeat = std::to_string(PASSES - 1);
    execlp("openmpt123", "openmpt123", "--quiet", "--batch", "--samplerate", "44100", "--channels",
           "2", "--no-float", "--filter", "8", "--repeat", repeat.c_str(), "--stdout", path.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

// The frames openmpt123 makes of two passes, counted through a pipe.
int64_t Openmpt123Frames(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    std::string repeat = std::to_string(PASSES - 1);
    execlp("openmpt123", "openmpt123", "--quiet", "--batch", "--samplerate", "44100", "--channels",
           "2", "--no-float", "--filter", "8", "--repeat", repeat.c_str(), "--stdout", path.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  int64_t bytes = 0;
  std::vector<char> buf(1 << 16);
  for (ssize_t n; (n = read(fds[0], buf.data(), buf.size())) > 0;) bytes += n;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? bytes / 4 : -1;
}

// The kit: load the module, hand it over, play it looped and pull `frames`
// through the headless host's output, as the audio device does.
void PlayThroughKit(const std::vector<uint8_t>& bytes, int64_t frames) {
  HeadlessMachine machine;
  ImsSettings s;
  ImsFillDefaults(s);
  s.rate = RATE;
  ImsInit(s);
  XmModule module;
  mbinfile view(bytes.data(), int32_t(bytes.size()));
  if (XmLoadModule(module, view) != XM_OK || !XmLoadSamples(module) || !XmPlay(module)) {
    std::fprintf(stderr, "the kit refused the module\n");
    std::exit(1);
  }
  XmSetLoop(1);
  const int64_t buffer = int64_t(s.bufferLength) * RATE / 65536;  // 125 ms
  std::vector<uint8_t> out(size_t(buffer) * 4);
  for (int64_t done = 0; done < frames; done += buffer) {
    int64_t n = std::min(buffer, frames - done);
    machine.host->audio.Pull(std::span(out.data(), size_t(n) * 4));
    benchmark::DoNotOptimize(out.data());
  }
  XmFreeModule(module);
  ImsClose();
}

void BM_KitAgainstOpenmpt123(benchmark::State& state) {
  TempDir dir;
  const std::vector<uint8_t> bytes = MakeXm(BenchSong());
  dir.Write("bench.xm", bytes);
  const std::string path = (dir.Path() / "bench.xm").string();
  const int64_t frames = Openmpt123Frames(path);
  if (frames <= 0) {
    state.SkipWithError("openmpt123 did not run (install it with scripts/setup.sh)");
    return;
  }
  int null = open("/dev/null", O_WRONLY);
  double kit = 0;
  double reference = 0;
  for (auto _ : state) {
    double start = ThreadCpu();
    PlayThroughKit(bytes, frames);
    double used = ThreadCpu() - start;
    kit += used;
    reference += RunOpenmpt123(path, null);
    state.SetIterationTime(used);
  }
  close(null);
  double n = double(state.iterations());
  state.counters["audio_s"] = double(frames) / RATE;
  state.counters["kit_cpu_s"] = kit / n;
  state.counters["openmpt123_cpu_s"] = reference / n;
  state.counters["overhead_pct"] = (kit / reference - 1) * 100;
}

BENCHMARK(BM_KitAgainstOpenmpt123)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
