// The resource store's cost over LZO1X itself: Get (then Release, so each
// round reads the entry from the pack and unpacks it again) of a 1 MiB
// compressed picture, against a bare lzo1x_decompress_safe of the same block
// from memory into a block made once. The store should add under a tenth.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include "lib/pack_writer.h"
#include "resource/resource.h"
#include "support/headless.h"
#include "support/sample_bytes.h"

namespace {

constexpr const char* kName = "big.btm";

// A pack holding one 512 x 1024 5:6:5 picture (1 MiB), made once.
struct Fixture {
  TempDir dir;
  std::vector<uint8_t> picture = PictureBytes(512, 1024);
  std::vector<uint8_t> packed;

  Fixture() {
    CPackWriter writer;
    writer.Add(kName, picture);
    packed = writer.Entries()[0].block;
    writer.Write(dir.Path() / "vetra2.dat");
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_BareDecompress(benchmark::State& state) {
  Fixture& f = Shared();
  if (lzo_init() != LZO_E_OK) state.SkipWithError("lzo_init failed");
  std::vector<uint8_t> out(f.picture.size());
  for (auto _ : state) {
    lzo_uint length = out.size();
    int r = lzo1x_decompress_safe(f.packed.data(), f.packed.size(), out.data(), &length, nullptr);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.picture.size()));
  state.counters["packed"] = double(f.packed.size());
}

void BM_StoreGet(benchmark::State& state) {
  Fixture& f = Shared();
  HeadlessMachine m;
  m->Files().SetCurrentDirectory(f.dir.Path());
  CResource res;
  if (res.Open("vetra2.dat") != 1) state.SkipWithError("the pack did not open");
  for (auto _ : state) {
    uint8_t* bytes = res.Get(kName);
    benchmark::DoNotOptimize(bytes);
    benchmark::ClobberMemory();
    res.Release(kName);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.picture.size()));
}

BENCHMARK(BM_BareDecompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreGet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
