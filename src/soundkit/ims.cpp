#include "soundkit/ims.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "soundkit/kit.h"
#include "soundkit/player.h"
#include "soundkit/setup_screen.h"

namespace {

constexpr char QUIET_NAME[] = "quiet";
constexpr char DEFAULT_OUTPUT[] = "default output";
constexpr int32_t MIN_BUFFER_FRAMES = 256;
constexpr int32_t MAX_BUFFER_FRAMES = 32768;

struct Kit {
  bool started = false;
  bool audioInitialised = false;  // SDL's audio subsystem, by this kit
  SDL_AudioDeviceID device = 0;   // 0: the silent device
  std::string deviceName;
};

Kit kit;

// SDL's output: the callback fills what the device asks for.
void FillOutput(void*, Uint8* stream, int len) { ThePlayer().Render(stream, len); }

// The outputs SDL offers, after "quiet" and the system's default output.
// `detected` is the default output when SDL has a working audio driver and
// its default device opens, else "quiet" (0).
std::vector<std::string> ListDevices(int& detected) {
  std::vector<std::string> names{QUIET_NAME};
  detected = 0;
  if (!kit.audioInitialised) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
    kit.audioInitialised = true;
  }
  // SDL runs its drivers that play to nobody (into a file, or nowhere) only
  // when SDL_AUDIODRIVER names them; asked for so, they are the output.
  if (SDL_GetCurrentAudioDriver() == nullptr) return names;
  names.push_back(DEFAULT_OUTPUT);
  // A driver may be there without a device behind it (no sound card, no
  // sound server): the default output counts as detected only once it opens.
  SDL_AudioSpec probe{};
  probe.freq = 44100;
  probe.format = AUDIO_S16SYS;
  probe.channels = 2;
  probe.samples = 1024;
  probe.callback = FillOutput;
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &probe, nullptr, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (id != 0) {
    SDL_CloseAudioDevice(id);
    detected = 1;
  }
  int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    if (name != nullptr) names.emplace_back(name);
  }
  return names;
}

void Sanitise(ImsSettings& s) {
  s.rate = std::clamp(s.rate, 8000, 192000);
  s.amplify = std::clamp(s.amplify, 0, IMS_MAX_AMPLIFY);
  s.panning = std::clamp(s.panning, -200, 200);
}

MixFormat FormatOf(const ImsSettings& s) {
  MixFormat f;
  f.rate = s.rate;
  f.channels = s.stereo != 0 ? 2 : 1;
  f.bits = s.sixteenBit != 0 ? 16 : 8;
  f.interpolation = s.interpolation != 0;
  f.amplify = s.amplify;
  f.panning = s.panning;
  return f;
}

bool OpenDevice(const ImsSettings& s, const std::string& name) {
  MixFormat f = FormatOf(s);
  SDL_AudioSpec want{};
  want.freq = f.rate;
  want.format = f.bits == 16 ? AUDIO_S16SYS : AUDIO_U8;
  want.channels = Uint8(f.channels);
  int64_t units = std::max<int64_t>(int64_t(s.bufferLength) - s.bufferReserve, 0);
  want.samples = Uint16(std::clamp<int64_t>(units * f.rate / 65536, MIN_BUFFER_FRAMES, MAX_BUFFER_FRAMES));
  want.callback = FillOutput;
  SDL_AudioSpec have{};
  // SDL converts to what the device takes; the kit's format stays as asked.
  const char* sdlName = name == DEFAULT_OUTPUT ? nullptr : name.c_str();
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(sdlName, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (id == 0) return false;
  kit.device = id;
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void QuitAudio() {
  if (kit.audioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  kit.audioInitialised = false;
}

}  // namespace

bool KitStarted() { return kit.started; }

void ImsFillDefaults(ImsSettings& s) {
  s.quiet = 0;
  s.showSetup = 1;
  s.rate = 44100;
  s.sixteenBit = 1;
  s.stereo = 1;
  s.interpolation = 1;
  s.amplify = 100;
  s.panning = 100;
  s.reverb = 0;
  s.chorus = 0;
  s.surround = 0;
  s.bufferLength = 8192;
  s.bufferReserve = 0;
}

int ImsInit(ImsSettings& s) {
  ImsClose();
  Sanitise(s);
  std::string chosen = QUIET_NAME;
  if (std::getenv("IMSQUIET") != nullptr) s.quiet = 1;
  if (s.quiet == 0) {
    int detected = 0;
    std::vector<std::string> devices = ListDevices(detected);
    int device = detected;
    bool wanted = s.showSetup != 0 || std::getenv("IMSSETUP") != nullptr;
    if (wanted && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
      bool shown = false;
      bool start = RunSetupScreen(s, devices, device, shown);
      if (shown && !start) {
        QuitAudio();
        return 0;
      }
      Sanitise(s);
    }
    chosen = devices[size_t(device)];
  }
  ThePlayer().SetFormat(FormatOf(s));
  if (chosen != QUIET_NAME) {
    if (!OpenDevice(s, chosen)) {
      QuitAudio();
      return 0;
    }
  } else {
    QuitAudio();  // the silent device needs no audio driver
  }
  kit.deviceName = chosen;
  kit.started = true;
  return 1;
}

void ImsClose() {
  if (!kit.started) {
    QuitAudio();
    return;
  }
  ThePlayer().Stop();
  if (kit.device != 0) SDL_CloseAudioDevice(kit.device);
  kit.device = 0;
  QuitAudio();
  kit.deviceName.clear();
  kit.started = false;
}

const char* ImsDeviceName() { return kit.deviceName.c_str(); }

int32_t ImsRender(void* buffer, int32_t bytes) {
  if (!kit.started || kit.device != 0 || buffer == nullptr || bytes <= 0) return 0;
  ThePlayer().Render(static_cast<uint8_t*>(buffer), bytes);
  return bytes;
}
