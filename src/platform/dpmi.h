// The DPMI host as the viewer sees it: INT 31h and flat addressing of memory.
#pragma once

#include <cstddef>
#include <cstdint>

// The real-mode call structure of DPMI function 0300h: 50 bytes, packed.
#pragma pack(push, 1)
struct RealModeRegs {
  uint32_t edi;
  uint32_t esi;
  uint32_t ebp;
  uint32_t reserved;
  uint32_t ebx;
  uint32_t edx;
  uint32_t ecx;
  uint32_t eax;
  uint16_t flags;
  uint16_t es;
  uint16_t ds;
  uint16_t fs;
  uint16_t gs;
  uint16_t ip;
  uint16_t cs;
  uint16_t sp;
  uint16_t ss;
};
#pragma pack(pop)

static_assert(sizeof(RealModeRegs) == 50);
static_assert(offsetof(RealModeRegs, edi) == 0);
static_assert(offsetof(RealModeRegs, esi) == 4);
static_assert(offsetof(RealModeRegs, ebp) == 8);
static_assert(offsetof(RealModeRegs, reserved) == 12);
static_assert(offsetof(RealModeRegs, ebx) == 16);
static_assert(offsetof(RealModeRegs, edx) == 20);
static_assert(offsetof(RealModeRegs, ecx) == 24);
static_assert(offsetof(RealModeRegs, eax) == 28);
static_assert(offsetof(RealModeRegs, flags) == 32);
static_assert(offsetof(RealModeRegs, es) == 34);
static_assert(offsetof(RealModeRegs, ds) == 36);
static_assert(offsetof(RealModeRegs, fs) == 38);
static_assert(offsetof(RealModeRegs, gs) == 40);
static_assert(offsetof(RealModeRegs, ip) == 42);
static_assert(offsetof(RealModeRegs, cs) == 44);
static_assert(offsetof(RealModeRegs, sp) == 46);
static_assert(offsetof(RealModeRegs, ss) == 48);

// Registers of one INT 31h call. In the flat model ES:EDI of function 0300h
// is a near pointer, so the register block is passed as one.
struct DpmiRegs {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  RealModeRegs* block = nullptr;
  bool carry = false;  // set by the host when it refuses
};

inline constexpr uint16_t DPMI_ALLOC_DOS_MEMORY = 0x0100;
inline constexpr uint16_t DPMI_FREE_DOS_MEMORY = 0x0101;
inline constexpr uint16_t DPMI_SIMULATE_INTERRUPT = 0x0300;
inline constexpr uint16_t DPMI_MAP_PHYSICAL = 0x0800;
inline constexpr uint16_t DPMI_FREE_PHYSICAL = 0x0801;

// INT 31h with the function number in regs.ax. Functions 0100h, 0101h, 0300h,
// 0800h and 0801h are served; 0300h takes BL = interrupt number.
void Int31(DpmiRegs& regs);

// Simulates real-mode interrupt `number` with `block` (DPMI 0300h).
void RealModeInterrupt(uint8_t number, RealModeRegs& block);

// The flat address space: `size` bytes at linear address `linear`, or null
// when they do not all lie in conventional memory or in one physical mapping.
uint8_t* FlatPtr(uint32_t linear, uint32_t size);

// Copies `size` bytes from `from` to linear address `linear` (as DJGPP's
// movedata does); false when the bytes do not all lie in one piece of memory.
// The machine sees the write, so a frame buffer shows what changed.
bool CopyToFlat(uint32_t linear, const void* from, uint32_t size);

// Real-mode segment:offset in the first megabyte (segment * 16 + offset).
inline uint8_t* RealPtr(uint16_t segment, uint16_t offset, uint32_t size = 1) {
  return FlatPtr(uint32_t(segment) * 16u + offset, size);
}
