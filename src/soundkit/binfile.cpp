/*
 * Reads copy from the caller's bytes at a position that Seek sets anywhere from 0 to the length
 * and Read advances.
 */
#include "soundkit/binfile.h"

#include <algorithm>
#include <cstring>

int mbinfile::Open(const void* data, int32_t size) {
  // Closing first leaves a refused open closed.
  Close();
  if (size < 0 || (data == nullptr && size != 0)) return 0;
  bytes = static_cast<const uint8_t*>(data);
  length = size;
  return 1;
}

int32_t mbinfile::Read(void* buffer, int32_t count) {
  if (count <= 0 || buffer == nullptr) return 0;
  // Clamped to what remains: length 10, position 8 and count 5 read 2.
  int32_t n = std::min(count, length - position);
  if (n <= 0) return 0;
  std::memcpy(buffer, bytes + position, size_t(n));
  position += n;
  return n;
}

int mbinfile::Seek(int32_t to) {
  if (to < 0 || to > length) return 0;
  position = to;
  return 1;
}

void mbinfile::Close() {
  bytes = nullptr;
  length = 0;
  position = 0;
}
