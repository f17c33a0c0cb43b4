// The input is an XM module. The kit loads it from a memory file; when it
// loads, its samples go to the output and it plays for a moment into the
// headless host's output, pulled here; then it is freed.
#include <array>
#include <span>

#include "fuzz_support.h"
#include "hosts/headless/headless_host.h"
#include "soundkit/ims.h"
#include "soundkit/xm.h"

namespace {

constexpr int32_t kRenderBytes = 4096;  // about 23 ms of 44.1 kHz 16-bit stereo

void StartKit() {
  static bool started = [] {
    FuzzWorld::Get();  // the machine whose output the kit opens
    ImsSettings settings;
    ImsFillDefaults(settings);
    return ImsInit(settings) == 1;
  }();
  if (!started) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartKit();
  if (size > size_t(INT32_MAX)) return 0;
  mbinfile file(data, int32_t(size));
  XmModule module;
  if (XmLoadModule(module, file) == XM_OK) {
    XmSetLoop(1);
    if (XmLoadSamples(module) != 1 || XmPlay(module) != 1) __builtin_trap();
    static std::array<uint8_t, kRenderBytes> out;
    CCapturedAudio& audio = FuzzWorld::Get().Host().audio;
    audio.Pull(std::span(out));
    audio.Pull(std::span(out));
    XmStop();
  }
  XmFreeModule(module);
  // A second load on the same record frees the first.
  file.Seek(0);
  XmLoadModule(module, file);
  return 0;
}
