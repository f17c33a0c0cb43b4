#include "machine/machine.h"

#include <algorithm>
#include <cstring>

#include "format/code_page.h"
#include "machine/vbe_bios.h"

namespace {
Machine* current = nullptr;
}

Machine::Machine(std::unique_ptr<Host> h)
    : host(std::move(h)),
      mouse(std::make_unique<MouseDriver>(*host)) {
  host->Attach(this);
  bus.SetInterrupt(0x33, [this](CpuRegs& r) { mouse->Interrupt(r); });
  current = this;
  vbe = std::make_unique<VbeBios>(bus, *host);
}

Machine::~Machine() {
  PowerOff();
  vbe.reset();
  if (current == this) current = nullptr;
}

Machine* Machine::Current() { return current; }

int Machine::Run(const std::function<int()>& entry) {
  current = this;
  try {
    return entry();
  } catch (const ProcessEnd& end) {
    return end.status;
  }
}

void Machine::EndProcess(int status) { throw ProcessEnd{status}; }

void Machine::PowerOff() {
  if (poweredOff) return;
  poweredOff = true;
  host->CloseDisplay();
  if (textMemoryMapped) host->Terminal().ShowTextScreen(bus.Conventional() + TEXT_MEMORY);
  files.CloseAll();
}

// ---- INT 31h ---------------------------------------------------------------

void Machine::Int31(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx, uint16_t& si,
                    uint16_t& di, bool& carry) {
  carry = false;
  switch (ax) {
    case 0x0100:
      AllocDos(ax, bx, dx, carry);
      break;
    case 0x0101:
      FreeDos(dx, carry);
      break;
    case 0x0800:
      MapPhysical(bx, cx, si, di, carry);
      break;
    case 0x0801:
      FreePhysical(bx, cx, carry);
      break;
    default:
      ax = 0x8001;  // unsupported function
      carry = true;
      break;
  }
}

void Machine::AllocDos(uint16_t& ax, uint16_t& bx, uint16_t& dx, bool& carry) {
  uint32_t want = bx;
  uint32_t at = ARENA_FIRST;
  for (const DosBlock& b : dosBlocks) {
    if (b.segment >= at + want && want > 0) break;
    at = std::max<uint32_t>(at, uint32_t(b.segment) + b.paragraphs);
  }
  if (want == 0 || at + want > ARENA_END) {
    ax = 0x0008;  // insufficient memory
    bx = uint16_t(LargestFreeParagraphs());
    carry = true;
    return;
  }
  DosBlock block{uint16_t(at), uint16_t(want), nextSelector};
  nextSelector = uint16_t(nextSelector + 8);
  dosBlocks.insert(std::upper_bound(dosBlocks.begin(), dosBlocks.end(), block,
                                    [](const DosBlock& a, const DosBlock& b) {
                                      return a.segment < b.segment;
                                    }),
                   block);
  ax = block.segment;
  dx = block.selector;
}

void Machine::FreeDos(uint16_t dx, bool& carry) {
  auto it = std::find_if(dosBlocks.begin(), dosBlocks.end(),
                         [dx](const DosBlock& b) { return b.selector == dx; });
  if (it == dosBlocks.end()) {
    carry = true;
    return;
  }
  dosBlocks.erase(it);
}

uint32_t Machine::LargestFreeParagraphs() const {
  uint32_t best = 0;
  uint32_t at = ARENA_FIRST;
  for (const DosBlock& b : dosBlocks) {
    if (b.segment > at) best = std::max<uint32_t>(best, b.segment - at);
    at = std::max<uint32_t>(at, uint32_t(b.segment) + b.paragraphs);
  }
  if (ARENA_END > at) best = std::max<uint32_t>(best, ARENA_END - at);
  return best;
}

void Machine::MapPhysical(uint16_t& bx, uint16_t& cx, uint16_t si, uint16_t di, bool& carry) {
  const uint32_t physical = (uint32_t(bx) << 16) | cx;
  const uint32_t size = (uint32_t(si) << 16) | di;
  uint32_t linear = 0;
  if (refuseMappings || size == 0 || !bus.Map(physical, size, linear)) {
    carry = true;
    return;
  }
  if (physical < TEXT_MEMORY + TEXT_MEMORY_SIZE && uint64_t(physical) + size > TEXT_MEMORY) {
    textMemoryMapped = true;
  }
  bx = uint16_t(linear >> 16);
  cx = uint16_t(linear & 0xFFFF);
}

void Machine::FreePhysical(uint16_t bx, uint16_t cx, bool& carry) {
  if (!bus.Unmap((uint32_t(bx) << 16) | cx)) carry = true;
}

bool Machine::CopyToFlat(uint32_t linear, const void* from, uint32_t size) {
  uint8_t* to = bus.FlatPtr(linear, size);
  if (to == nullptr) return false;
  if (size == 0 || std::memcmp(to, from, size) == 0) return true;
  std::memcpy(to, from, size);
  vbe->Written(to, size);
  return true;
}

// ---- Keyboard --------------------------------------------------------------

void Machine::PushKey(uint8_t ascii, uint8_t scan) {
  ++keysPushed;
  if (keys.size() >= KEY_QUEUE_SIZE) return;
  keys.push_back({ascii, scan});
}

void Machine::TurnWheel(int notches) {
  constexpr uint8_t SCAN_PAGE_UP = 73;
  constexpr uint8_t SCAN_PAGE_DOWN = 81;
  // A flick of a fine wheel gives many notches; a few turn as many pages.
  constexpr int MOST_NOTCHES = 4;
  const int count = std::min(notches < 0 ? -notches : notches, MOST_NOTCHES);
  for (int i = 0; i < count; ++i) PushKey(0, notches > 0 ? SCAN_PAGE_UP : SCAN_PAGE_DOWN);
}

bool Machine::KeyWaiting() {
  host->Pump();
  return pendingScan >= 0 || !keys.empty();
}

int Machine::ReadKey() {
  host->Pump();
  if (pendingScan >= 0) {
    int scan = pendingScan;
    pendingScan = -1;
    return scan;
  }
  while (keys.empty()) {
    // A DOS read waits for a key; so does this, without spinning.
    if (leaveRequested) return 27;
    host->SleepUntil(host->Microseconds() + 1000);
    host->Pump();
  }
  Key k = keys.front();
  keys.pop_front();
  // 0 marks an extended key; so does 0xE0 with a scan code (the grey keys),
  // while 0xE0 without one is the character it stands for.
  if (k.ascii == 0 || (k.ascii == 0xE0 && k.scan != 0)) {
    pendingScan = k.scan;
    return 0;
  }
  return k.ascii;
}

void Machine::ClearKeys() {
  keys.clear();
  pendingScan = -1;
}

// ---- Time and ports --------------------------------------------------------

uint32_t Machine::ClockMs() {
  host->Pump();
  return uint32_t(host->Microseconds() / 10000 * 10);
}

void Machine::SleepMs(uint32_t ms) {
  host->SleepUntil(host->Microseconds() + uint64_t(ms) * 1000);
  host->Pump();
}

uint8_t Machine::PortIn(uint16_t port) {
  if (port != VGA_INPUT_STATUS) return 0xFF;
  // A steady virtual retrace of RETRACE_HZ, whatever the monitor's refresh,
  // so that every frame count of the program keeps its meaning; the host
  // shows what changed on its own refresh. Frame n starts at the first
  // microsecond at or after n / RETRACE_HZ seconds. Bit 3 is set during the
  // vertical blank, the first 45 of each frame's 525 lines. A read never
  // spins: one that finds the blank waits for its end, and a second read
  // outside it waits for the next blank to begin. A blank whose start a read
  // already waited for counts as over: the program has had it, and the
  // frame it draws then needs no second wake before the next retrace.
  host->Pump();
  if (owedRetraces > 0) {
    // Retraces slept through at rest: each wait has one at once, until the
    // program has had them all.
    if (lastStatusReadClear) {
      --owedRetraces;
      ReportRetrace();
      lastStatusReadClear = false;
      return 0x09;
    }
    lastStatusReadClear = true;
    return 0x00;
  }
  auto frameStart = [](uint64_t n) { return (n * 1000000 + RETRACE_HZ - 1) / RETRACE_HZ; };
  constexpr uint64_t blank = 1000000 * 45 / (RETRACE_HZ * 525);
  uint64_t now = host->Microseconds();
  uint64_t frame = now * RETRACE_HZ / 1000000;
  uint64_t start = frameStart(frame);
  if (now - start < blank && frame + 1 != blankSeen) {
    host->SleepUntil(start + blank);
    lastStatusReadClear = false;
    return 0x09;
  }
  if (lastStatusReadClear) {
    // At rest the wait may sleep through several frames until input comes;
    // the retraces passed meanwhile are owed to the program and reported
    // without sleeping.
    if (Resting()) {
      host->SleepUntilInput(frameStart(frame + REST_FRAMES));
      const uint64_t reached = host->Microseconds() * RETRACE_HZ / 1000000;
      if (reached > frame + 1) {
        owedRetraces = reached - (frame + 1);
        frame = reached - 1;
      }
    }
    host->SleepUntil(frameStart(frame + 1));
    ReportRetrace();
    host->Pump();
    blankSeen = frame + 2;  // frame + 1, kept one up so that 0 means none
    lastStatusReadClear = false;
    return 0x09;
  }
  lastStatusReadClear = true;
  return 0x00;
}

bool Machine::Resting() {
  // The picture has stood still for REST_AFTER retraces and still does, and
  // nothing came from outside since the last retrace that the program has
  // not yet seen.
  return host->WakesOnInput() && stillRetraces >= REST_AFTER && vbe->ChangeCount() == changeCountAtRetrace &&
         host->InputCount() + keysPushed == inputAtRetrace && keys.empty() && pendingScan < 0;
}

void Machine::ReportRetrace() {
  const uint64_t changes = vbe->ChangeCount();
  stillRetraces = changes == changeCountAtRetrace ? stillRetraces + 1 : 0;
  // A picture that changes ends the rest: retraces still owed from it were
  // frames in which nothing happened, and from here frames follow the clock
  // again, so that what starts now (a prompt) lasts its frames in time.
  if (stillRetraces == 0) owedRetraces = 0;
  changeCountAtRetrace = changes;
  inputAtRetrace = host->InputCount() + keysPushed;
  host->Retrace();
}

// ---- Output ----------------------------------------------------------------

void Machine::WriteStdout(std::string_view cp437) { host->WriteStdout(Cp437ToUtf8(cp437)); }

void Machine::WriteStderr(std::string_view cp437) { host->WriteStderr(Cp437ToUtf8(cp437)); }

void Machine::SetWindowTitle(std::string_view utf8) { host->SetTitle(utf8); }
