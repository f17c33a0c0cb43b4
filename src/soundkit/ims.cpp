#include "soundkit/ims.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "soundkit/kit.h"
#include "soundkit/player.h"
#include "soundkit/remembered.h"
#include "soundkit/setup_screen.h"

namespace {

constexpr char QUIET_NAME[] = "quiet";

struct Kit {
  bool started = false;
  CAudioOutput* output = nullptr;  // the host's, while open; null on the silent device
  Machine* machine = nullptr;      // whose host gave the output
  std::string deviceName;
};

Kit kit;

void Sanitise(ImsSettings& s) {
  s.rate = std::clamp(s.rate, 8000, 192000);
  s.amplify = std::clamp(s.amplify, 0, IMS_MAX_AMPLIFY);
  s.panning = std::clamp(s.panning, -200, 200);
}

MixSettings MixOf(const ImsSettings& s) {
  MixSettings m;
  m.interpolation = s.interpolation != 0;
  m.amplify = s.amplify;
  m.panning = s.panning;
  return m;
}

// The format asked of the output; it may open in another.
AudioFormat WantedFormat(const ImsSettings& s) {
  AudioFormat f;
  f.rate = s.rate;
  f.channels = s.stereo != 0 ? 2 : 1;
  f.sample = s.sixteenBit != 0 ? SAMPLE_S16 : SAMPLE_U8;
  int64_t units = std::max<int64_t>(int64_t(s.bufferLength) - s.bufferReserve, 0);
  f.frames = int32_t(std::min<int64_t>(units * s.rate / 65536, INT32_MAX));
  return f;
}

// The output pulls on its own thread; the player renders in the format the
// output opened in, into exactly the bytes it is given.
void Pull(std::span<uint8_t> out, const AudioFormat& format) { ThePlayer().Render(out, format); }

// The set-up remembered from the last run, taken when it can be trusted: the
// device it names is selected when the host still has it. False when what is
// kept there is no set-up of this program (it is ignored whole).
bool TakeRememberedSetup(Host& host, ImsSettings& s, const std::vector<std::string>& devices, int& device) {
  std::string text;
  if (!host.ReadSetting(REMEMBERED_SETUP_NAME, text)) return true;
  std::string name;
  if (!ParseRememberedSetup(text, s, name)) return false;
  for (size_t i = 0; i < devices.size(); ++i) {
    if (devices[i] == name) device = int(i);
  }
  return true;
}

// One line on what became of the kept set-up, when there is anything to
// say: it was ignored, the new one could not be kept (`why`), or both.
void ReportSetup(Host& host, bool ignored, const std::string& why) {
  const std::string place = host.SettingPlace(REMEMBERED_SETUP_NAME);
  if (ignored && !why.empty()) {
    host.WriteStderr("vetra: " + place + ": not sound settings of this program; ignored, and the new ones " +
                     "could not be kept: " + why + "\n");
  } else if (ignored) {
    host.WriteStderr("vetra: " + place + ": not sound settings of this program; ignored\n");
  } else if (!why.empty()) {
    host.WriteStderr("vetra: the sound settings could not be kept in " + place + ": " + why + "\n");
  }
}

uint32_t HostMs(Host& host) { return uint32_t(host.Microseconds() / 1000); }

}  // namespace

bool KitStarted() { return kit.started; }

void KitPlayingChanged() {
  if (kit.output != nullptr && Machine::Current() == kit.machine) kit.output->SetIdle(!ThePlayer().Playing());
}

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
  Machine* machine = Machine::Current();
  std::vector<std::string> devices{QUIET_NAME};
  int device = 0;
  if (s.quiet == 0 && machine != nullptr) {
    Host& host = machine->GetHost();
    CAudioOutput& output = host.Audio();
    bool defaultOpens = false;
    for (std::string& name : output.List(defaultOpens)) devices.push_back(std::move(name));
    if (devices.size() > 1 && defaultOpens) device = 1;
    bool wanted = s.showSetup != 0 || std::getenv("IMSSETUP") != nullptr;
    if (wanted && host.Terminal().Interactive()) {
      const bool ignored = !TakeRememberedSetup(host, s, devices, device);
      bool shown = false;
      bool start = RunSetupScreen(host.Terminal(), [&host] { return HostMs(host); }, s, devices, device, shown);
      if (shown && !start) {
        ReportSetup(host, ignored, {});
        output.Close();
        return 0;
      }
      Sanitise(s);
      std::string why;
      if (shown) why = host.WriteSetting(REMEMBERED_SETUP_NAME, FormatRememberedSetup(s, devices[size_t(device)]));
      // After the set-up screen, whose terminal the line would be lost on.
      ReportSetup(host, ignored, why);
    }
    if (device == 0) output.Close();  // the silent device needs no audio driver
  }
  ThePlayer().SetMix(MixOf(s));
  if (device != 0) {
    CAudioOutput& output = machine->GetHost().Audio();
    AudioFormat have;
    if (!output.Open(size_t(device - 1), WantedFormat(s), have, Pull)) {
      output.Close();
      return 0;
    }
    kit.output = &output;
    kit.machine = machine;
    KitPlayingChanged();
  }
  kit.deviceName = devices[size_t(device)];
  kit.started = true;
  return 1;
}

void ImsClose() {
  if (!kit.started) return;
  ThePlayer().Stop();
  // A machine powered off with the kit started took its host's output with
  // it (the host closes its devices as it goes).
  if (kit.output != nullptr && Machine::Current() == kit.machine) kit.output->Close();
  kit.output = nullptr;
  kit.machine = nullptr;
  kit.deviceName.clear();
  kit.started = false;
}

const char* ImsDeviceName() { return kit.deviceName.c_str(); }
