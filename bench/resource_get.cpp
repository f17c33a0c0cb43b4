// The resource store against its anchors, on the sample magazine's pictures.
//
// - Get then Release (so each round reads the entry from the pack and
//   unpacks it again) of the sample's panel picture, against a bare
//   lzo1x_decompress_safe of the same packed block from memory into a block
//   made once: what the store adds to LZO1X itself.
// - Finding a name: Get and Release of the first and of the last entry of
//   packs of 10, 1,000 and 10,000 entries, both holding the sample's pointer
//   picture, the rest small fillers. The last should cost what the first does.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/pack_writer.h"
#include "ratio.h"
#include "sample_magazine.h"

namespace {

constexpr const char* kPicture = "s_panel.btm";
constexpr const char* kPointer = "s_strz_n.btm";
constexpr const char* kFirst = "a_first.btm";
constexpr const char* kLast = "z_last.btm";

std::vector<uint8_t> SampleBytes(const char* name) {
  SampleMagazine sample;
  if (!sample.open) return {};
  uint8_t* bytes = sample.resources.Get(name);
  std::vector<uint8_t> copy(bytes, bytes + sample.resources.Size(name));
  sample.resources.Release(name);
  return copy;
}

void BareDecompress(benchmark::State& state) {
  std::vector<uint8_t> picture = SampleBytes(kPicture);
  std::vector<uint8_t> packed = CompressLzo1x999(picture);
  if (lzo_init() != LZO_E_OK) state.SkipWithError("lzo_init failed");
  std::vector<uint8_t> out(picture.size());
  for (auto _ : state) {
    lzo_uint length = out.size();
    int r = lzo1x_decompress_safe(packed.data(), packed.size(), out.data(), &length, nullptr);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.size()));
}

void StoreGet(benchmark::State& state) {
  const int64_t size = int64_t(SampleBytes(kPicture).size());
  SampleMagazine sample;
  if (!sample.open) return state.SkipWithError("the sample magazine did not open");
  for (auto _ : state) {
    uint8_t* bytes = sample.resources.Get(kPicture);
    benchmark::DoNotOptimize(bytes);
    benchmark::ClobberMemory();
    sample.resources.Release(kPicture);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

// A pack of `count` entries: the pointer picture first and last, small
// plain fillers between.
struct CountedPack {
  TempDir dir;
  explicit CountedPack(int count) {
    std::vector<uint8_t> pointer = SampleBytes(kPointer);
    std::vector<uint8_t> packed = CompressLzo1x999(pointer);
    std::vector<PackRecord> records;
    auto picture = [&](const char* name) {
      records.push_back({name, PACK_COMPRESSED, int32_t(pointer.size()), int32_t(packed.size()), packed});
    };
    picture(kFirst);
    for (int i = 1; i < count - 1; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "m%07d.bin", i);
      records.push_back({name, 0, 8, 0, std::vector<uint8_t>(8, uint8_t(i))});
    }
    picture(kLast);
    dir.Write(pack::FILE_NAME, EncodePack(records));
  }
};

void GetEntry(benchmark::State& state, const char* name) {
  CountedPack pack(int(state.range(0)));
  HeadlessMachine m;
  m->Files().SetCurrentDirectory(pack.dir.Path());
  CResource store;
  if (store.Open(pack::FILE_NAME) != 1) return state.SkipWithError("the pack did not open");
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.Get(name));
    store.Release(name);
  }
}
void GetFirst(benchmark::State& state) { GetEntry(state, kFirst); }
void GetLast(benchmark::State& state) { GetEntry(state, kLast); }

BENCHMARK(BareDecompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreGet)->Unit(benchmark::kMicrosecond);
BENCHMARK(GetFirst)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(GetLast)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv,
                       {{"StoreGet", "BareDecompress"},
                        {"GetLast/10", "GetFirst/10"},
                        {"GetLast/1000", "GetFirst/1000"},
                        {"GetLast/10000", "GetFirst/10000"}});
}
