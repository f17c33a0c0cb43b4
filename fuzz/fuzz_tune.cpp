// The input is a tune description (docs/tunes.md), read as `vetra-mag tune`
// and `build` read it. A tune that reads is compiled into an XM module when
// its instruments' sounds are small enough to make within the time an input
// has (the work bound below: each input is a fraction of a second); it must
// then be written, pass the reader's header check and load in the reader's
// music loader.
#include <string>
#include <string_view>
#include <vector>

#include "files/shown.h"
#include "format/xm_header.h"
#include "soundkit/binfile.h"
#include "soundkit/xm.h"
#include "xm/synth.h"
#include "xm/tune_compiler.h"
#include "xm/tune_parser.h"
#include "xm/xm_writer.h"

namespace {

// Sine terms summed over all the instruments' frames, and frames in all:
// about six times what the largest of the sample magazine's tunes asks for
// (3.2 million terms, 62,000 frames), a second at most under the sanitizers.
constexpr double WORK_BOUND = 20e6;
constexpr size_t FRAMES_BOUND = 400'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TuneSong song;
  std::string error;
  if (!ParseTune(text, "fuzz.tune", song, error)) {
    // Every fault names its line, in one line that shows no raw control
    // character or bad byte of the text.
    if (error.rfind("fuzz.tune:", 0) != 0 || Shown(std::string_view(error)) != error) __builtin_trap();
    return 0;
  }
  double work = 0;
  size_t frames = 0;
  for (const TuneInstrument& instrument : song.instruments) {
    const SynthCost cost = SynthCostOf(instrument.recipe);
    work += double(cost.frames) * double(cost.termsPerFrame);
    frames += cost.frames;
  }
  if (work > WORK_BOUND || frames > FRAMES_BOUND) return 0;

  // What reads compiles: the writer refuses nothing the reader let through,
  // since its refusals name no line.
  std::vector<uint8_t> bytes;
  if (!WriteXm(CompileTune(song), bytes, error)) __builtin_trap();
  xm::Header header;
  if (xm::CheckHeader(bytes, header) != xm::HeaderProblem::NONE) __builtin_trap();
  if (bytes.size() > size_t(INT32_MAX)) __builtin_trap();
  mbinfile file(bytes.data(), int32_t(bytes.size()));
  XmModule module;
  if (XmLoadModule(module, file) != XM_OK) __builtin_trap();
  XmFreeModule(module);
  return 0;
}
