/*
 * Serves the viewer's INT 31h calls from the current machine. For function 0300h, it copies the
 * packed real-mode block into the machine's register set, runs the interrupt on its bus and copies
 * the registers back. Every other function goes to the machine's own handler.
 */
#include "platform/dpmi.h"

#include "machine/machine.h"

namespace {

CpuRegs ToCpu(const RealModeRegs& b) {
  CpuRegs r;
  r.edi = b.edi;
  r.esi = b.esi;
  r.ebp = b.ebp;
  r.ebx = b.ebx;
  r.edx = b.edx;
  r.ecx = b.ecx;
  r.eax = b.eax;
  r.flags = b.flags;
  r.es = b.es;
  r.ds = b.ds;
  r.fs = b.fs;
  r.gs = b.gs;
  r.ip = b.ip;
  r.cs = b.cs;
  r.sp = b.sp;
  r.ss = b.ss;
  return r;
}

void FromCpu(const CpuRegs& r, RealModeRegs& b) {
  b.edi = r.edi;
  b.esi = r.esi;
  b.ebp = r.ebp;
  b.ebx = r.ebx;
  b.edx = r.edx;
  b.ecx = r.ecx;
  b.eax = r.eax;
  b.flags = r.flags;
  b.es = r.es;
  b.ds = r.ds;
  b.fs = r.fs;
  b.gs = r.gs;
  b.ip = r.ip;
  b.cs = r.cs;
  b.sp = r.sp;
  b.ss = r.ss;
}

}  // namespace

void RealModeInterrupt(uint8_t number, RealModeRegs& block) {
  CpuRegs regs = ToCpu(block);
  Machine::Current()->Bus().Interrupt(number, regs);
  // The reserved field of the block is neither read nor written.
  FromCpu(regs, block);
}

void Int31(DpmiRegs& r) {
  if (r.ax == DPMI_SIMULATE_INTERRUPT) {
    // A null block fails the call with carry set, and no interrupt runs.
    r.carry = r.block == nullptr;
    // Only BL selects the interrupt and BH is ignored; for example, BX = 0x1210 runs interrupt
    // 10h.
    if (r.block != nullptr) RealModeInterrupt(uint8_t(r.bx & 0xFF), *r.block);
    return;
  }
  Machine::Current()->Int31(r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.carry);
}

uint8_t* FlatPtr(uint32_t linear, uint32_t size) {
  return Machine::Current()->Bus().FlatPtr(linear, size);
}

bool CopyToFlat(uint32_t linear, const void* from, uint32_t size) {
  return Machine::Current()->CopyToFlat(linear, from, size);
}
