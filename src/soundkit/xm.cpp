#include "soundkit/xm.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "format/byte_reader.h"
#include "soundkit/kit.h"
#include "soundkit/player.h"

namespace {

constexpr char XM_SIGNATURE[] = "Extended Module: ";
constexpr size_t XM_SIGNATURE_LENGTH = 17;
constexpr size_t XM_MARKER_OFFSET = 37;
constexpr uint8_t XM_MARKER = 0x1A;
constexpr size_t XM_VERSION_OFFSET = 58;
constexpr int XM_MIN_VERSION = 0x0104;
constexpr size_t XM_SONG_LENGTH_OFFSET = 64;
constexpr size_t XM_RESTART_OFFSET = 66;
constexpr size_t XM_CHANNELS_OFFSET = 68;
constexpr size_t XM_PATTERNS_OFFSET = 70;
constexpr size_t XM_INSTRUMENTS_OFFSET = 72;
constexpr size_t XM_HEADER_BYTES = 74;  // through the instrument count


// The library's warnings about odd modules are of no use to the reader.
// The library keeps the stream for the module's life.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

std::ostream& QuietLog() {
  static NullBuffer nothing;
  static std::ostream log(&nothing);
  return log;
}

}  // namespace

XmModule::XmModule() = default;

XmModule::~XmModule() { XmFreeModule(*this); }

int XmLoadModule(XmModule& module, binfile& file) {
  XmFreeModule(module);
  int32_t start = file.Tell();
  int32_t available = file.Length() - start;
  if (available < int32_t(XM_HEADER_BYTES)) return XM_ERR_SHORT;

  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(available));
  } catch (const std::bad_alloc&) {
    return XM_ERR_MEMORY;
  }
  if (file.Read(bytes.data(), available) != available) return XM_ERR_SHORT;

  const uint8_t* h = bytes.data();
  const CByteReader header(bytes);
  if (std::memcmp(h, XM_SIGNATURE, XM_SIGNATURE_LENGTH) != 0 || h[XM_MARKER_OFFSET] != XM_MARKER) {
    return XM_ERR_SIGNATURE;
  }
  if (header.U16(XM_VERSION_OFFSET) < XM_MIN_VERSION) return XM_ERR_VERSION;
  if (header.U16(XM_INSTRUMENTS_OFFSET) == 0) return XM_ERR_NO_INSTRUMENTS;

  try {
    // The library copies what it needs; `bytes` goes with this call.
    module.song = std::make_unique<XmSong>(bytes, QuietLog());
  } catch (const std::bad_alloc&) {
    return XM_ERR_MEMORY;
  } catch (...) {
    return XM_ERR_DAMAGED;
  }

  std::memcpy(module.name, h + XM_SIGNATURE_LENGTH, 20);
  module.name[20] = '\0';
  module.version = header.U16(XM_VERSION_OFFSET);
  module.orderCount = header.U16(XM_SONG_LENGTH_OFFSET);
  module.restartPosition = header.U16(XM_RESTART_OFFSET);
  module.channelCount = header.U16(XM_CHANNELS_OFFSET);
  module.patternCount = header.U16(XM_PATTERNS_OFFSET);
  module.instrumentCount = header.U16(XM_INSTRUMENTS_OFFSET);
  module.sampleCount = module.song->module.get_num_samples();
  return XM_OK;
}

int XmLoadSamples(XmModule& module) {
  if (module.song == nullptr || !KitStarted()) return 0;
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
