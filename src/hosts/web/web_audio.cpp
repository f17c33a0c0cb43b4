#include "hosts/web/web_audio.h"

#include <emscripten.h>

namespace {

// Frames a pull asks for: about 85 ms at 48 kHz, which a busy page does not
// run dry of.
constexpr int PULL_FRAMES = 4096;

// Makes the page's audio context and its script processor node, which asks the
// output for `frames` frames at a time; answers the context's real rate (0 when
// the page has no Web Audio).
EM_JS(int, vetra_audio_open, (CWebAudio* output, int frames), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  var ctx;
  try { ctx = new Context(); } catch (e) { return 0; }
  var node = ctx.createScriptProcessor(frames, 0, 2);
  node.onaudioprocess = function(e) {
    var out = e.outputBuffer;
    var n = out.length;
    var from = Module._vetra_audio_fill(output, n) >> 2;
    var left = out.getChannelData(0), right = out.getChannelData(1);
    for (var i = 0; i < n; i++) {
      left[i] = HEAPF32[from + 2 * i];
      right[i] = HEAPF32[from + 2 * i + 1];
    }
  };
  node.connect(ctx.destination);
  Module.vetraAudio = ctx;
  Module.vetraAudioNode = node;
  return ctx.sampleRate | 0;
});

EM_JS(void, vetra_audio_close, (), {
  if (Module.vetraAudioNode) {
    Module.vetraAudioNode.onaudioprocess = null;
    Module.vetraAudioNode.disconnect();
  }
  if (Module.vetraAudio) Module.vetraAudio.close();
  Module.vetraAudioNode = null;
  Module.vetraAudio = null;
  Module.vetraAudioIdle = false;
});

// Suspends the page's audio context, or resumes it; a context the browser
// still holds back for want of a click or key is left to the first of them.
EM_JS(void, vetra_audio_idle, (int idle), {
  Module.vetraAudioIdle = !!idle;
  var ctx = Module.vetraAudio;
  if (!ctx) return;
  if (idle) {
    // After a resume still under way too: the context takes them in order.
    if (ctx.state !== 'closed') ctx.suspend();
  } else if (ctx.state !== 'running' && Module.vetraAudioAllowed) {
    ctx.resume();
  }
});

}  // namespace

// Called by the node's handler for each block the context plays.
extern "C" EMSCRIPTEN_KEEPALIVE float* vetra_audio_fill(CWebAudio* output, int frames) {
  output->Fill(frames);
  return output->Buffer();
}

std::vector<std::string> CWebAudio::List(bool& defaultOpens) {
  defaultOpens = true;
  return {"Web Audio"};
}

bool CWebAudio::Open(size_t index, const AudioFormat& want, AudioFormat& have, AudioPull p) {
  (void)want;
  Close();
  if (index != 0) return false;
  const int rate = vetra_audio_open(this, PULL_FRAMES);
  if (rate <= 0) return false;
  format = AudioFormat{};
  format.rate = rate;
  format.channels = 2;
  format.sample = SAMPLE_F32;
  format.bigEndian = false;
  format.frames = PULL_FRAMES;
  have = format;
  pull = std::move(p);
  open = true;
  return true;
}

void CWebAudio::Close() {
  if (!open) return;
  vetra_audio_close();
  open = false;
  pull = nullptr;
}

void CWebAudio::SetIdle(bool idle) {
  if (open) vetra_audio_idle(idle ? 1 : 0);
}

void CWebAudio::Fill(int frames) {
  if (frames < 0) frames = 0;
  buffer.assign(size_t(frames) * 2, 0.0f);
  if (!open || !pull || frames == 0) return;
  pull(std::span<uint8_t>(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size() * sizeof(float)), format);
}
