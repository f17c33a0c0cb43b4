// The PC under the viewer, built in software: conventional memory and its
// allocator, the interrupt table behind DPMI 0300h, physical mappings, the
// console keyboard, the VGA input status port, DOS files and the colour text
// screen. A Host shows it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cpu_regs.h"
#include "machine/dos_files.h"
#include "machine/host.h"
#include "machine/mouse_driver.h"
#include "machine/system_bus.h"

class VbeBios;

// Thrown by EndProcess; Run catches it and answers its status.
struct ProcessEnd {
  int status;
};

class Machine {
 public:
  static constexpr uint32_t CONVENTIONAL_SIZE = CSystemBus::CONVENTIONAL_SIZE;
  static constexpr uint32_t TEXT_MEMORY = 0xB8000;
  static constexpr uint32_t TEXT_MEMORY_SIZE = 4000;
  // Paragraphs that DPMI 0100h hands out: segments 0x1000 to 0x9FFF.
  static constexpr uint16_t ARENA_FIRST = 0x1000;
  static constexpr uint16_t ARENA_END = 0xA000;
  static constexpr uint16_t VGA_INPUT_STATUS = 0x3DA;
  // The virtual vertical retrace of port 0x3DA, per second.
  static constexpr uint64_t RETRACE_HZ = 60;
  // Resting: after REST_AFTER retraces in a row with the picture unchanged
  // and no input, a wait for the retrace may sleep through REST_FRAMES
  // frames on a host that wakes on input; the retraces slept through are
  // then reported one after another, so that frame counts keep their
  // meaning and only what the program does by the count alone (a prompt
  // that times out) may come up to REST_FRAMES - 1 frames late. A change of
  // the picture ends the rest and lets go of the retraces still owed.
  static constexpr uint64_t REST_AFTER = 6;
  static constexpr uint64_t REST_FRAMES = 8;
  static constexpr size_t KEY_QUEUE_SIZE = 15;

  explicit Machine(std::unique_ptr<Host> host);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine that the platform talks to: the one powered on last.
  static Machine* Current();

  // Runs a program's entry on this machine and answers its exit status: the
  // entry's result, or the status given to EndProcess.
  int Run(const std::function<int()>& entry);
  // Shows what the program left in text memory (when it wrote there), closes
  // the display. Also done by the destructor.
  void PowerOff();
  [[noreturn]] void EndProcess(int status);

  Host& GetHost() { return *host; }
  // The mouse driver on INT 33h.
  MouseDriver& Mouse() { return *mouse; }

  // Memory, the interrupt table and device memory.
  CSystemBus& Bus() { return bus; }
  // INT 31h.
  // INT 31h functions 0100h, 0101h, 0800h and 0801h (0300h is Interrupt).
  void Int31(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx, uint16_t& si, uint16_t& di,
             bool& carry);
  // Copies `size` bytes to linear address `linear`, as the bus's FlatPtr finds it;
  // false when they do not all lie in one piece of memory. Bytes that are
  // already there change nothing; a change of display memory is reported to
  // the graphics adapter, which tells the host what to show again.
  bool CopyToFlat(uint32_t linear, const void* from, uint32_t size);

  // Devices.
  // The graphics adapter's BIOS on INT 10h.
  VbeBios& Vbe() { return *vbe; }
  // Tests: make 0800h refuse every request.
  void SetRefuseMappings(bool refuse) { refuseMappings = refuse; }
  // Paragraphs still free in the allocator's largest block.
  uint32_t LargestFreeParagraphs() const;

  // Keyboard: a key as the BIOS keeps it (character code, scan code). The
  // queue holds 15 keys; a key that finds it full is lost.
  void PushKey(uint8_t ascii, uint8_t scan);
  // The pointer's wheel: each notch away from the user (positive) comes as
  // the Page Up key, each towards the user as Page Down, so that a program
  // that reads only the keyboard pages with it.
  void TurnWheel(int notches);
  bool KeyWaiting();
  int ReadKey();
  void ClearKeys();

  // Time.
  uint32_t ClockMs();
  void SleepMs(uint32_t ms);
  uint8_t PortIn(uint16_t port);

  // Output: code page 437 bytes, shown as UTF-8.
  void WriteStdout(std::string_view cp437);
  void WriteStderr(std::string_view cp437);

  // The window's title, in UTF-8.
  void SetWindowTitle(std::string_view utf8);

  // Requests to leave from outside (window closed, Ctrl+C, SIGTERM).
  void RequestLeave() { leaveRequested = true; }
  bool LeaveRequested() const { return leaveRequested; }

  DosFiles& Files() { return files; }

 private:
  struct DosBlock {
    uint16_t segment;
    uint16_t paragraphs;
    uint16_t selector;
  };
  struct Key {
    uint8_t ascii;
    uint8_t scan;
  };

  void AllocDos(uint16_t& ax, uint16_t& bx, uint16_t& dx, bool& carry);
  void FreeDos(uint16_t dx, bool& carry);
  void MapPhysical(uint16_t& bx, uint16_t& cx, uint16_t si, uint16_t di, bool& carry);
  void FreePhysical(uint16_t bx, uint16_t cx, bool& carry);

  // The start of a retrace: the host shows what changed; the picture's
  // stillness is counted for resting.
  void ReportRetrace();
  bool Resting();

  std::unique_ptr<Host> host;
  std::unique_ptr<MouseDriver> mouse;
  CSystemBus bus;
  std::vector<DosBlock> dosBlocks;  // ordered by segment
  uint16_t nextSelector = 0x100;
  bool refuseMappings = false;
  bool textMemoryMapped = false;
  std::deque<Key> keys;
  int pendingScan = -1;
  bool lastStatusReadClear = false;
  uint64_t blankSeen = 0;  // 1 + the frame whose blank start a read waited for; 0: none
  // Resting: retraces in a row at which the picture had not changed since
  // the one before, the picture's change count at the last retrace, and the
  // retraces slept through in a rest that the program has not had yet.
  uint64_t stillRetraces = 0;
  uint64_t changeCountAtRetrace = 0;
  uint64_t owedRetraces = 0;
  uint64_t inputAtRetrace = 0;  // InputCount() + keys pushed, at the last retrace
  uint64_t keysPushed = 0;
  bool leaveRequested = false;
  bool poweredOff = false;
  DosFiles files;
  // Devices last: they register with the parts above and leave before them.
  std::unique_ptr<VbeBios> vbe;
};
