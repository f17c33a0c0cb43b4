// What the PC's parts plug into: conventional memory, the table of real-mode
// interrupts that DPMI 0300h dispatches through, the physical regions where
// devices offer their own memory (the VBE BIOS's frame buffer) and the linear
// mappings that DPMI 0800h makes of them. The machine and its devices share
// it; a device needs nothing else of the machine.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "machine/cpu_regs.h"

class CSystemBus {
 public:
  static constexpr uint32_t CONVENTIONAL_SIZE = 1u << 20;

  using InterruptHandler = std::function<void(CpuRegs&)>;

  CSystemBus();

  // Conventional memory: CONVENTIONAL_SIZE bytes.
  uint8_t* Conventional() { return memory.data(); }
  // `size` bytes at linear address `linear` (the first megabyte, then the
  // mappings), or null when they do not all lie in one piece of memory.
  uint8_t* FlatPtr(uint32_t linear, uint32_t size);

  // The device that answers real-mode interrupt `number` (empty: none).
  void SetInterrupt(uint8_t number, InterruptHandler handler);
  // Runs the device registered for `number`; with none, the registers stay.
  void Interrupt(uint8_t number, CpuRegs& regs);

  // A device's memory at a physical address. Removing it ends the mappings
  // that reach into it.
  void AddPhysicalRegion(uint32_t physical, uint32_t size, uint8_t* memory);
  void RemovePhysicalRegion(uint32_t physical);

  // Maps `size` bytes from `physical`: the first megabyte one to one, a
  // device's region at a fresh linear address. False when no memory holds
  // them all.
  bool Map(uint32_t physical, uint32_t size, uint32_t& linear);
  // Ends the mapping that starts at `linear`; false when there is none.
  bool Unmap(uint32_t linear);
  size_t MappingCount() const { return mappings.size(); }

 private:
  struct PhysicalRegion {
    uint32_t physical;
    uint32_t size;
    uint8_t* memory;
  };
  struct Mapping {
    uint32_t linear;
    uint32_t size;
    uint8_t* memory;
  };

  std::vector<uint8_t> memory;
  std::vector<InterruptHandler> interrupts;
  std::vector<PhysicalRegion> regions;
  std::vector<Mapping> mappings;
  uint32_t nextLinear = 0x40000000;
};
