// The graphics adapter's BIOS on INT 10h: VESA BIOS Extensions functions
// 4F00h (controller information), 4F01h (mode information), 4F02h (set
// mode), 4F03h (current mode) and 4F05h (window control), over display memory
// that is reached either as a linear frame buffer (a physical region that
// DPMI 0800h maps) or through 64 KiB windows in conventional memory.
//
// Everything that tells one adapter from another is settable, so that tests
// can play an old or odd card: the VBE version, the mode table with each
// mode's line length, the window layout and linear-buffer support.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/cpu_regs.h"
#include "machine/host.h"
#include "machine/system_bus.h"

// One graphics mode of the adapter, as its mode information block gives it.
struct VbeMode {
  uint16_t number = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bitsPerPixel = 0;
  uint16_t bytesPerLine = 0;
  // ModeAttributes without bit 7; bit 7 (linear frame buffer) is added when
  // the adapter offers one.
  uint16_t attributes = 0x1B;  // supported, information, colour, graphics
  uint8_t memoryModel = 6;     // 4 packed pixel, 6 direct colour
  uint8_t redSize = 0, redPosition = 0;
  uint8_t greenSize = 0, greenPosition = 0;
  uint8_t blueSize = 0, bluePosition = 0;
};

// The two bank-switched windows, shared by all modes.
struct VbeWindowLayout {
  uint8_t aAttributes = 0x07;  // bit 0 exists, bit 1 readable, bit 2 writable
  uint8_t bAttributes = 0x00;
  uint16_t aSegment = 0xA000;
  uint16_t bSegment = 0x0000;
  uint16_t granularityKb = 64;
  uint16_t sizeKb = 64;  // at most 64
};

class VbeBios {
 public:
  static constexpr uint32_t VRAM_PHYSICAL = 0xE0000000;
  static constexpr uint32_t VRAM_SIZE = 4u << 20;
  // Controller strings and the mode list live in the BIOS's ROM area.
  static constexpr uint16_t ROM_SEGMENT = 0xC000;
  static constexpr uint16_t MODE_LIST_OFFSET = 0x0100;
  static constexpr uint16_t TEXT_MODE = 0x03;

  // Status words in AX.
  static constexpr uint16_t OK = 0x004F;
  static constexpr uint16_t FAILED = 0x014F;
  static constexpr uint16_t INVALID_IN_MODE = 0x034F;

  // Plugs into `bus` (INT 10h, the frame buffer at VRAM_PHYSICAL); shows the
  // picture through `host`.
  VbeBios(CSystemBus& bus, Host& host);
  ~VbeBios();
  VbeBios(const VbeBios&) = delete;
  VbeBios& operator=(const VbeBios&) = delete;

  // The adapter. Changes apply from the next call that reads them.
  bool present = true;          // false: INT 10h knows no VBE function
  uint16_t version = 0x0200;    // VbeVersion, major in the high byte
  bool linearSupported = true;  // PhysBasePtr and ModeAttributes bit 7
  std::vector<VbeMode> modes;   // in the order the mode list gives them
  VbeWindowLayout windows;

  VbeMode* FindMode(uint16_t number);
  // The standard table: 0x110 (640 x 480, 5:5:5), 0x111 (640 x 480, 5:6:5),
  // 0x112 (640 x 480, 8:8:8), 0x114 (800 x 600, 5:6:5), 0x117 (1024 x 768, 5:6:5).
  static std::vector<VbeMode> StandardModes();

  // What is in force.
  uint16_t CurrentMode() const { return current; }
  bool GraphicsMode() const { return graphics; }
  bool LinearInUse() const { return linear; }
  // The request word of the last 4F02h call, flags included.
  uint16_t LastSetModeRequest() const { return lastRequest; }
  // 4F05h calls that set a window's position, since power on.
  uint64_t WindowMoves() const { return windowMoves; }

  // The picture the mode in force shows, with what was written through a
  // window folded into display memory first.
  DisplayFrame Frame();
  uint8_t* Vram() { return vram.data(); }

  // Changes: the machine reports every write into display memory or a
  // window that altered its bytes; setting a mode changes the whole picture.
  void Written(const uint8_t* at, size_t size);
  // Appends the areas of the picture changed since the last call and forgets
  // them. Nothing while the text mode is in force.
  void TakeChanges(std::vector<DisplayRect>& out);
  // How many changes were noted since power on: equal readings mean that
  // nothing on the picture changed between them.
  uint64_t ChangeCount() const { return changeCount; }
  // More areas than this become the one area around them all.
  static constexpr size_t MAX_CHANGES = 64;

  // INT 10h.
  void Interrupt(CpuRegs& regs);

 private:
  void ControllerInformation(CpuRegs& regs);
  void ModeInformation(CpuRegs& regs);
  void SetMode(CpuRegs& regs);
  void WindowControl(CpuRegs& regs);
  void SetTextMode();
  // Records that bytes [offset, offset + size) of display memory changed.
  void NoteChange(uint64_t offset, uint64_t size);
  void NoteWholePicture();

  // Windows: which exist, which one shows a segment, and copying between
  // conventional memory and display memory.
  bool WindowExists(int w) const;
  bool WindowOwnsSegment(int w) const;
  void FlushWindows();
  void LoadWindows();
  uint32_t WindowBase(int w) const;

  CSystemBus& bus;
  Host& host;
  std::vector<uint8_t> vram;
  uint16_t current = TEXT_MODE;
  bool graphics = false;
  VbeMode graphicsMode;  // the graphics mode in force, as it was set
  bool linear = false;
  uint32_t windowPosition[2] = {0, 0};  // in granularity units
  uint16_t lastRequest = 0;
  uint64_t windowMoves = 0;
  std::vector<DisplayRect> changes;
  uint64_t changeCount = 0;
};
