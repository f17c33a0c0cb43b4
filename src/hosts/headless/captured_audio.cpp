/*
 * A test double for CAudioOutput. Open records the request and keeps the kit's pull callback. The
 * test's Pull calls that callback with the opened format, as a device would.
 */
#include "hosts/headless/captured_audio.h"

std::vector<std::string> CCapturedAudio::List(bool& opensByDefault) {
  opensByDefault = defaultOpens && !outputs.empty();
  return outputs;
}

bool CCapturedAudio::Open(size_t index, const AudioFormat& want, AudioFormat& have, AudioPull p) {
  Close();
  // The request is recorded even when the open then fails.
  asked = want;
  if (!opens || index >= outputs.size() || !p) return false;
  format = reports.value_or(want);
  have = format;
  pull = std::move(p);
  openedIndex = index;
  open = true;
  return true;
}

void CCapturedAudio::Close() {
  open = false;
  pull = nullptr;
}

bool CCapturedAudio::Pull(std::span<uint8_t> out) {
  if (!open) return false;
  pull(out, format);
  return true;
}

std::vector<uint8_t> CCapturedAudio::Pull(size_t bytes) {
  std::vector<uint8_t> out;
  if (!open) return out;
  out.resize(bytes);
  Pull(std::span<uint8_t>(out));
  return out;
}
