#include "soundkit/player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t CHUNK_FRAMES = 2048;

// libopenmpt's filter lengths: windowed sinc with 8 taps, or none.
constexpr int32_t FILTER_SINC8 = 8;
constexpr int32_t FILTER_NONE = 1;

}  // namespace

Player& ThePlayer() {
  // Never destroyed: module records that live until the program's end stop
  // themselves in their destructors, after other statics are gone.
  static Player& player = *new Player;
  return player;
}

void Player::SetFormat(const MixFormat& f) {
  std::lock_guard<std::mutex> hold(lock);
  format = f;
  scratch.assign(size_t(CHUNK_FRAMES) * 2, 0);
  ApplySettings();
}

MixFormat Player::Format() {
  std::lock_guard<std::mutex> hold(lock);
  return format;
}

int Player::FrameBytes() {
  std::lock_guard<std::mutex> hold(lock);
  return format.channels * format.bits / 8;
}

void Player::ApplySettings() {
  if (song == nullptr) return;
  openmpt::module& m = song->module;
  int32_t gain = format.amplify > 0 ? int32_t(std::lround(2000.0 * std::log10(format.amplify / 100.0)))
                                    : 0;
  m.set_render_param(openmpt::module::RENDER_MASTERGAIN_MILLIBEL, gain);
  m.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT,
                     std::min(std::abs(format.panning), 200));
  m.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH,
                     format.interpolation ? FILTER_SINC8 : FILTER_NONE);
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

void Player::SetLoop(bool on) {
  std::lock_guard<std::mutex> hold(lock);
  loop = on;
  if (song != nullptr) song->module.set_repeat_count(loop ? -1 : 0);
}

int32_t Player::Mix(int16_t* buffer, int32_t frames) {
  if (song == nullptr) return 0;
  size_t n = 0;
  try {
    if (format.channels == 2) {
      n = song->module.read_interleaved_stereo(format.rate, size_t(frames), buffer);
    } else {
      n = song->module.read(format.rate, size_t(frames), buffer);
    }
  } catch (...) {
    song = nullptr;  // a module the library cannot go on with falls silent
    return 0;
  }
  if (n == 0) song = nullptr;  // the song has ended
  return int32_t(n);
}

void Player::Render(uint8_t* out, int32_t bytes) {
  std::lock_guard<std::mutex> hold(lock);
  const int channels = format.channels;
  const int sampleBytes = format.bits / 8;
  const int32_t frameBytes = channels * sampleBytes;
  if (scratch.empty() || out == nullptr || bytes <= 0) return;  // no format set yet
  int32_t frames = bytes / frameBytes;
  while (frames > 0) {
    int32_t chunk = std::min(frames, CHUNK_FRAMES);
    int16_t* mix = scratch.data();
    int32_t made = Mix(mix, chunk);
    size_t samples = size_t(chunk) * size_t(channels);
    std::fill(mix + size_t(made) * size_t(channels), mix + samples, int16_t(0));
    if (format.amplify <= 0) std::fill(mix, mix + samples, int16_t(0));
    if (channels == 2 && format.panning < 0) {
      for (size_t i = 0; i < samples; i += 2) std::swap(mix[i], mix[i + 1]);
    }
    if (sampleBytes == 2) {
      std::memcpy(out, mix, samples * 2);
    } else {
      for (size_t i = 0; i < samples; ++i) out[i] = uint8_t((mix[i] >> 8) + 128);
    }
    out += samples * size_t(sampleBytes);
    frames -= chunk;
  }
  // A part frame at the end, when asked for, is silence.
  int32_t rest = bytes % frameBytes;
  std::memset(out, sampleBytes == 1 ? 128 : 0, size_t(rest));
}
