/*
 * Models the memory and interrupts the machine's devices share. Memory is a one-megabyte
 * conventional array, device regions keyed by physical address and linear mappings into either of
 * them. Interrupts go through a 256-entry handler table indexed by interrupt number. FlatPtr
 * checks conventional memory first, then each mapping in the order Map made them. Removing a
 * region also drops every mapping whose memory points inside it, so no mapping outlives the device
 * memory it reaches.
 */
#include "machine/system_bus.h"

#include <algorithm>

CSystemBus::CSystemBus() : memory(CONVENTIONAL_SIZE, 0), interrupts(256) {}

uint8_t* CSystemBus::FlatPtr(uint32_t linear, uint32_t size) {
  // The sum is widened to 64 bits so a range near the top of the 32-bit space cannot wrap round
  // and pass the test.
  if (uint64_t(linear) + size <= CONVENTIONAL_SIZE) return &memory[linear];
  for (const Mapping& m : mappings) {
    if (linear >= m.linear && uint64_t(linear) + size <= uint64_t(m.linear) + m.size) {
      return m.memory + (linear - m.linear);
    }
  }
  return nullptr;
}

void CSystemBus::SetInterrupt(uint8_t number, InterruptHandler handler) {
  interrupts[number] = std::move(handler);
}

void CSystemBus::Interrupt(uint8_t number, CpuRegs& regs) {
  if (interrupts[number]) interrupts[number](regs);
}

void CSystemBus::AddPhysicalRegion(uint32_t physical, uint32_t size, uint8_t* mem) {
  // Adding at an address already used replaces the old region, and the old region's mappings go
  // with it.
  RemovePhysicalRegion(physical);
  regions.push_back({physical, size, mem});
}

void CSystemBus::RemovePhysicalRegion(uint32_t physical) {
  auto it = std::find_if(regions.begin(), regions.end(),
                         [physical](const PhysicalRegion& r) { return r.physical == physical; });
  if (it == regions.end()) return;
  uint8_t* lo = it->memory;
  uint8_t* hi = it->memory + it->size;
  std::erase_if(mappings, [lo, hi](const Mapping& m) { return m.memory >= lo && m.memory < hi; });
  regions.erase(it);
}

bool CSystemBus::Map(uint32_t physical, uint32_t size, uint32_t& linear) {
  if (uint64_t(physical) + size <= CONVENTIONAL_SIZE) {
    // The first megabyte is mapped one to one.
    mappings.push_back({physical, size, &memory[physical]});
    linear = physical;
    return true;
  }
  for (const PhysicalRegion& r : regions) {
    if (physical >= r.physical && uint64_t(physical) + size <= uint64_t(r.physical) + r.size) {
      linear = nextLinear;
      // Each mapping gets its own page-aligned slot with a one-page gap: size 0x1800 rounds up to
      // 0x2000, plus 0x1000, so the next mapping starts 0x3000 further on.
      nextLinear += ((size + 0xFFF) & ~0xFFFu) + 0x1000;
      mappings.push_back({linear, size, r.memory + (physical - r.physical)});
      return true;
    }
  }
  return false;
}

bool CSystemBus::Unmap(uint32_t linear) {
  auto it = std::find_if(mappings.begin(), mappings.end(),
                         [linear](const Mapping& m) { return m.linear == linear; });
  if (it == mappings.end()) return false;
  mappings.erase(it);
  return true;
}
