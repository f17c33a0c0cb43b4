#include "app/exit_screen.h"

#include <algorithm>
#include <cstring>

#include "format/exit_screen.h"
#include "platform/dpmi.h"
#include "resource/resource.h"

namespace {
constexpr uint32_t kTextMemory = 0xB8000;
constexpr uint32_t kTextScreenBytes = TEXT_SCREEN_BYTES;
}  // namespace

void WriteExitScreen(CResource& resources) {
  // The resource is not released: the store is closed right after.
  uint8_t* screen = resources.Get("end_txt.ans");
  int32_t size = resources.Size("end_txt.ans");

  DpmiRegs map;
  map.ax = DPMI_MAP_PHYSICAL;
  map.bx = uint16_t(kTextMemory >> 16);
  map.cx = uint16_t(kTextMemory & 0xFFFF);
  map.si = uint16_t(kTextScreenBytes >> 16);
  map.di = uint16_t(kTextScreenBytes & 0xFFFF);
  Int31(map);
  if (map.carry) return;
  uint8_t* text = FlatPtr((uint32_t(map.bx) << 16) | map.cx, kTextScreenBytes);
  if (text == nullptr) return;
  // A screen shorter than 4000 bytes fills only the cells it has.
  size_t n = std::min<size_t>(kTextScreenBytes, size_t(std::max<int32_t>(size, 0)));
  std::memcpy(text, screen, n);
}
