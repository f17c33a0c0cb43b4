#include "soundkit/player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t CHUNK_FRAMES = 2048;
constexpr int MIX_CHANNELS = 2;  // the library mixes mono or stereo

// libopenmpt's filter lengths: windowed sinc with 8 taps, or none.
constexpr int32_t FILTER_SINC8 = 8;
constexpr int32_t FILTER_NONE = 1;

// Writes the `bytes` low bytes of `v` at `out` in the format's byte order.
uint8_t* PutBytes(uint8_t* out, uint32_t v, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) {
    int shift = 8 * (bigEndian ? bytes - 1 - i : i);
    out[i] = uint8_t(v >> shift);
  }
  return out + bytes;
}

// The bits of a float (as std::bit_cast, which not every standard library has).
uint32_t FloatBits(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// One 16-bit mixed sample as the format's kind of sample.
uint8_t* PutSample(uint8_t* out, int16_t v, const AudioFormat& f) {
  switch (f.sample) {
    case SAMPLE_U8:
      *out = uint8_t((v >> 8) + 128);
      return out + 1;
    case SAMPLE_S8:
      *out = uint8_t(int8_t(v >> 8));
      return out + 1;
    case SAMPLE_U16:
      return PutBytes(out, uint16_t(v) ^ 0x8000u, 2, f.bigEndian);
    case SAMPLE_S16:
      return PutBytes(out, uint16_t(v), 2, f.bigEndian);
    case SAMPLE_S32:
      return PutBytes(out, uint32_t(int32_t(v)) << 16, 4, f.bigEndian);
    default:
      return PutBytes(out, FloatBits(float(v) / 32768.0f), 4, f.bigEndian);
  }
}

// The byte at `at` of a frame of silence: unsigned samples rest at their
// middle, the others at 0.
uint8_t SilenceByte(const AudioFormat& f, size_t at) {
  const int bytes = SampleBytes(f.sample);
  const size_t inSample = at % size_t(bytes);
  if (f.sample == SAMPLE_U8) return 0x80;
  if (f.sample == SAMPLE_U16) return inSample == (f.bigEndian ? 0u : 1u) ? 0x80 : 0x00;
  return 0;
}

}  // namespace

Player& ThePlayer() {
  // Never destroyed: module records that live until the program's end stop
  // themselves in their destructors, after other statics are gone.
  static Player& player = *new Player;
  return player;
}

void Player::SetMix(const MixSettings& m) {
  std::lock_guard<std::mutex> hold(lock);
  mix = m;
  // The audio thread mixes into this and allocates nothing.
  scratch.assign(size_t(CHUNK_FRAMES) * MIX_CHANNELS, 0);
  ApplySettings();
}

void Player::ApplySettings() {
  if (song == nullptr) return;
  openmpt::module& m = song->module;
  int32_t gain = mix.amplify > 0 ? int32_t(std::lround(2000.0 * std::log10(mix.amplify / 100.0))) : 0;
  m.set_render_param(openmpt::module::RENDER_MASTERGAIN_MILLIBEL, gain);
  m.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, std::min(std::abs(mix.panning), 200));
  m.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH,
                     mix.interpolation ? FILTER_SINC8 : FILTER_NONE);
  m.set_repeat_count(loop ? -1 : 0);
}

void Player::Play(XmSong* s) {
  std::lock_guard<std::mutex> hold(lock);
  song = s;
  if (song == nullptr) return;
  song->module.set_position_order_row(0, 0);
  ApplySettings();
}

void Player::Stop() {
  std::lock_guard<std::mutex> hold(lock);
  song = nullptr;
}

void Player::StopIf(const XmSong* s) {
  std::lock_guard<std::mutex> hold(lock);
  if (song == s) song = nullptr;
}

bool Player::IsPlaying(const XmSong* s) {
  std::lock_guard<std::mutex> hold(lock);
  return s != nullptr && song == s;
}

bool Player::Playing() {
  std::lock_guard<std::mutex> hold(lock);
  return song != nullptr;
}

void Player::SetLoop(bool on) {
  std::lock_guard<std::mutex> hold(lock);
  loop = on;
  if (song != nullptr) song->module.set_repeat_count(loop ? -1 : 0);
}

int32_t Player::Mix(int16_t* buffer, int32_t frames, int channels, int32_t rate) {
  if (song == nullptr || rate <= 0) return 0;
  size_t n = 0;
  try {
    if (channels == 2) {
      n = song->module.read_interleaved_stereo(rate, size_t(frames), buffer);
    } else {
      n = song->module.read(rate, size_t(frames), buffer);
    }
  } catch (...) {
    song = nullptr;  // a module the library cannot go on with falls silent
    return 0;
  }
  if (n == 0) song = nullptr;  // the song has ended
  return int32_t(std::min<size_t>(n, size_t(frames)));
}

void Player::Render(std::span<uint8_t> out, const AudioFormat& format) {
  std::lock_guard<std::mutex> hold(lock);
  const int32_t frameBytes = FrameBytes(format);
  uint8_t* at = out.data();
  size_t frames = 0;
  if (frameBytes > 0 && !scratch.empty()) frames = out.size() / size_t(frameBytes);
  const int channels = format.channels;
  const int mixChannels = channels == 1 ? 1 : MIX_CHANNELS;
  while (frames > 0) {
    const int32_t chunk = int32_t(std::min<size_t>(frames, CHUNK_FRAMES));
    int16_t* mixed = scratch.data();
    const size_t samples = size_t(chunk) * size_t(mixChannels);
    const int32_t made = Mix(mixed, chunk, mixChannels, format.rate);
    std::fill(mixed + size_t(made) * size_t(mixChannels), mixed + samples, int16_t(0));
    if (mix.amplify <= 0) std::fill(mixed, mixed + samples, int16_t(0));
    if (mixChannels == 2 && mix.panning < 0) {
      for (size_t i = 0; i < samples; i += 2) std::swap(mixed[i], mixed[i + 1]);
    }
    for (int32_t i = 0; i < chunk; ++i) {
      const int16_t* frame = mixed + size_t(i) * size_t(mixChannels);
      for (int c = 0; c < channels; ++c) at = PutSample(at, c < mixChannels ? frame[c] : int16_t(0), format);
    }
    frames -= size_t(chunk);
  }
  // What is left (a part frame, or all when the format is unusable) is silence.
  const uint8_t* end = out.data() + out.size();
  for (size_t i = 0; at < end; ++i) *at++ = frameBytes > 0 ? SilenceByte(format, i) : 0;
}
