#include "hosts/desktop/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr char DEFAULT_OUTPUT[] = "default output";
constexpr uint16_t MIN_FRAMES = 256;
constexpr uint16_t MAX_FRAMES = 32768;
constexpr int MAX_CHANNELS = 8;

// SDL's sample format for a kind of sample, in native byte order.
SDL_AudioFormat SdlFormat(const AudioFormat& f) {
  switch (f.sample) {
    case SAMPLE_U8:
      return AUDIO_U8;
    case SAMPLE_S8:
      return AUDIO_S8;
    case SAMPLE_U16:
      return AUDIO_U16SYS;
    case SAMPLE_S32:
      return AUDIO_S32SYS;
    case SAMPLE_F32:
      return AUDIO_F32SYS;
    default:
      return AUDIO_S16SYS;
  }
}

// The kind of sample that SDL reports; false for one the kit cannot write.
bool FromSdl(SDL_AudioFormat sdl, AudioFormat& f) {
  const int bits = SDL_AUDIO_BITSIZE(sdl);
  const bool isSigned = SDL_AUDIO_ISSIGNED(sdl);
  if (SDL_AUDIO_ISFLOAT(sdl)) {
    if (bits != 32) return false;
    f.sample = SAMPLE_F32;
  } else if (bits == 8) {
    f.sample = isSigned ? SAMPLE_S8 : SAMPLE_U8;
  } else if (bits == 16) {
    f.sample = isSigned ? SAMPLE_S16 : SAMPLE_U16;
  } else if (bits == 32 && isSigned) {
    f.sample = SAMPLE_S32;
  } else {
    return false;
  }
  f.bigEndian = SDL_AUDIO_ISBIGENDIAN(sdl) != 0;
  return true;
}

// Fills a probe's buffer with silence.
void Silence(void*, uint8_t* stream, int len) {
  if (stream != nullptr && len > 0) std::memset(stream, 0, size_t(len));
}

}  // namespace

CSdlAudio::~CSdlAudio() { Close(); }

bool CSdlAudio::StartDriver() {
  if (driverStarted) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  driverStarted = true;
  return true;
}

std::vector<std::string> CSdlAudio::List(bool& defaultOpens) {
  defaultOpens = false;
  names.clear();
  if (!StartDriver() || SDL_GetCurrentAudioDriver() == nullptr) return names;
  names.emplace_back(DEFAULT_OUTPUT);
  // A driver may be there without a device behind it (no sound card, no
  // sound server): the default output counts only once it opens.
  SDL_AudioSpec probe{};
  probe.freq = 44100;
  probe.format = AUDIO_S16SYS;
  probe.channels = 2;
  // A short buffer (1.5 ms): closing the device waits for the one it plays,
  // and the probe comes before the first frame.
  probe.samples = 64;
  probe.callback = Silence;
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &probe, nullptr, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (id != 0) {
    SDL_CloseAudioDevice(id);
    defaultOpens = true;
  }
  int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    if (name != nullptr) names.emplace_back(name);
  }
  return names;
}

void CSdlAudio::Fill(void* self, uint8_t* stream, int len) {
  auto* out = static_cast<CSdlAudio*>(self);
  if (stream == nullptr || len <= 0) return;
  out->pull(std::span<uint8_t>(stream, size_t(len)), out->format);
}

bool CSdlAudio::Open(size_t index, const AudioFormat& want, AudioFormat& have, AudioPull p) {
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    device = 0;
  }
  if (!p || index >= names.size() || !StartDriver()) return false;
  SDL_AudioSpec asked{};
  asked.freq = want.rate;
  asked.format = SdlFormat(want);
  asked.channels = uint8_t(std::clamp(want.channels, 1, MAX_CHANNELS));
  // A power of two: SDL rounds other counts up for most drivers, and some
  // of them then hand the callback more bytes than its buffer holds.
  uint16_t frames = uint16_t(std::clamp<int32_t>(want.frames, MIN_FRAMES, MAX_FRAMES));
  asked.samples = std::bit_floor(frames);
  asked.callback = Fill;
  asked.userdata = this;
  SDL_AudioSpec got{};
  const char* name = index == 0 ? nullptr : names[index].c_str();
  pull = std::move(p);
  // The device's own format, whatever it is: the kit renders into it.
  // Until the format is known, the output stays paused.
  device = SDL_OpenAudioDevice(name, 0, &asked, &got, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (device == 0) return false;
  AudioFormat opened;
  opened.rate = got.freq;
  opened.channels = got.channels;
  opened.frames = got.samples;
  if (got.freq <= 0 || got.channels == 0 || !FromSdl(got.format, opened)) {
    SDL_CloseAudioDevice(device);
    device = 0;
    return false;
  }
  format = opened;
  have = opened;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void CSdlAudio::Close() {
  if (device != 0) SDL_CloseAudioDevice(device);
  device = 0;
  pull = nullptr;
  if (driverStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  driverStarted = false;
}
