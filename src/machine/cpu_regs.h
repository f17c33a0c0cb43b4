// The registers that a real-mode interrupt handler of the machine sees.
#pragma once

#include <cstdint>

// The full 32-bit registers are kept, and the accessors below read their low 16 or 8 bits.
struct CpuRegs {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
  uint32_t esi = 0, edi = 0, ebp = 0;
  uint16_t flags = 0, es = 0, ds = 0, fs = 0, gs = 0, ip = 0, cs = 0, sp = 0, ss = 0;

  uint16_t ax() const { return uint16_t(eax); }
  uint16_t bx() const { return uint16_t(ebx); }
  uint16_t cx() const { return uint16_t(ecx); }
  uint16_t dx() const { return uint16_t(edx); }
  uint16_t di() const { return uint16_t(edi); }
  uint8_t bl() const { return uint8_t(ebx); }
  // The high byte of the low word, bits 8 to 15, as BH is.
  uint8_t bh() const { return uint8_t(ebx >> 8); }
  uint8_t al() const { return uint8_t(eax); }
  uint8_t ah() const { return uint8_t(eax >> 8); }
  // Only the low 16 bits change: with eax 0x12345678, SetAx(0xBEEF) leaves 0x1234BEEF.
  void SetAx(uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
  void SetBx(uint16_t v) { ebx = (ebx & 0xFFFF0000u) | v; }
  void SetCx(uint16_t v) { ecx = (ecx & 0xFFFF0000u) | v; }
  void SetDx(uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
};
