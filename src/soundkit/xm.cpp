/*
 * Loads an XM module by reading the rest of the file, checking its header here to give a specific
 * error, then handing the bytes to libopenmpt in an XmSong the record owns. Playing and stopping
 * go through the shared player, and each change is followed by KitPlayingChanged. A record is
 * freed before it is reloaded or destroyed, and its song leaves the player before it is deleted.
 */
#include "soundkit/xm.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "format/xm_header.h"
#include "soundkit/kit.h"
#include "soundkit/player.h"

namespace {

// The library's warnings about odd modules are of no use to the reader.
// The library keeps the stream for the module's life.
class NullBuffer : public std::streambuf {
 protected:
  // Returning `c` rather than EOF reports each write as done, so the library's logging never fails
  // while nothing is kept.
  int overflow(int c) override { return c; }
};

std::ostream& QuietLog() {
  // Function statics live to the program's end, outliving every module that keeps this stream.
  static NullBuffer nothing;
  static std::ostream log(&nothing);
  return log;
}

}  // namespace

XmModule::XmModule() = default;

XmModule::~XmModule() { XmFreeModule(*this); }

int XmLoadModule(XmModule& module, binfile& file) {
  // Freed first, so any failure below leaves the record empty.
  XmFreeModule(module);
  int32_t start = file.Tell();
  int32_t available = file.Length() - start;
  if (available < int32_t(xm::HEADER_BYTES)) return XM_ERR_SHORT;

  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(available));
  } catch (const std::bad_alloc&) {
    return XM_ERR_MEMORY;
  }
  if (file.Read(bytes.data(), available) != available) return XM_ERR_SHORT;

  xm::Header header;
  switch (xm::CheckHeader(bytes, header)) {
    case xm::HeaderProblem::NONE:
      break;
    case xm::HeaderProblem::SHORT:
      return XM_ERR_SHORT;
    case xm::HeaderProblem::SIGNATURE:
    case xm::HeaderProblem::MARKER:
      return XM_ERR_SIGNATURE;
    case xm::HeaderProblem::VERSION:
      return XM_ERR_VERSION;
    case xm::HeaderProblem::NO_INSTRUMENTS:
      return XM_ERR_NO_INSTRUMENTS;
  }

  try {
    // The library copies what it needs; `bytes` goes with this call.
    module.song = std::make_unique<XmSong>(bytes, QuietLog());
  } catch (const std::bad_alloc&) {
    return XM_ERR_MEMORY;
  } catch (...) {
    return XM_ERR_DAMAGED;
  }

  std::memcpy(module.name, bytes.data() + xm::NAME_OFFSET, xm::NAME_LENGTH);
  module.name[xm::NAME_LENGTH] = '\0';
  module.version = header.version;
  module.orderCount = header.songLength;
  module.restartPosition = header.restart;
  module.channelCount = header.channels;
  module.patternCount = header.patterns;
  module.instrumentCount = header.instruments;
  // The sample count comes from the library, not from the header.
  module.sampleCount = module.song->module.get_num_samples();
  return XM_OK;
}

int XmLoadSamples(XmModule& module) {
  if (module.song == nullptr || !KitStarted()) return 0;
  // Only marks the record; XmPlay requires this mark.
  module.samplesLoaded = 1;
  return 1;
}

int XmPlay(XmModule& module) {
  if (module.song == nullptr || module.samplesLoaded == 0 || !KitStarted()) return 0;
  ThePlayer().Play(module.song.get());
  KitPlayingChanged();
  return 1;
}

void XmSetLoop(int loop) { ThePlayer().SetLoop(loop != 0); }

void XmStop() {
  ThePlayer().Stop();
  KitPlayingChanged();
}

void XmFreeModule(XmModule& module) {
  if (module.song != nullptr) {
    // StopIf leaves another record's song playing; this song leaves the player before reset
    // deletes it.
    ThePlayer().StopIf(module.song.get());
    KitPlayingChanged();
  }
  module.song.reset();
  std::memset(module.name, 0, sizeof module.name);
  module.version = 0;
  module.channelCount = 0;
  module.patternCount = 0;
  module.orderCount = 0;
  module.instrumentCount = 0;
  module.sampleCount = 0;
  module.restartPosition = 0;
  module.samplesLoaded = 0;
}
