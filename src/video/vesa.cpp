/*
 * Drives a VBE BIOS from protected mode through one shared VesaState. VesaInit takes a
 * conventional-memory block, stores its selector in the first two bytes, uses the rest as the
 * transfer area for controller and mode information, and keeps the modes VesaCheckMode accepts.
 * VesaSetMode reads the block VesaCheckMode left in vesa.modeInfo, sets the mode and chooses
 * linear or windowed access, which CopyToScreen follows for each row VesaPresentRects sends.
 * VesaInit must succeed before the other calls do anything; VesaClose releases the mapping, the
 * mode and the block in that order.
 */
#include "video/vesa.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "format/byte_reader.h"
#include "format/byte_writer.h"
#include "platform/dos.h"
#include "platform/dpmi.h"

namespace {

constexpr uint16_t VBE_OK = 0x004F;
// One allocation in 16-byte paragraphs: 2 bytes for the selector, 512 for controller information
// and room at offset 1024 of the transfer area for the 256-byte mode block.
constexpr uint16_t BLOCK_PARAGRAPHS = 129;  // 2,064 bytes
constexpr uint32_t TRANSFER_OFFSET = 2;     // after the stored selector
constexpr uint32_t MODE_INFO_OFFSET = 1024; // within the transfer area
constexpr size_t MAX_BIOS_MODES = 4096;     // a list without its end stops here

enum AccessMethod { ACCESS_NONE = 0, ACCESS_WINDOW = 1, ACCESS_LINEAR = 3 };

// Offsets in the VBE controller and mode information blocks.
constexpr int CI_VERSION = 0x04;
constexpr int CI_MODE_PTR = 0x0E;
constexpr int MI_ATTRIBUTES = 0x00;
constexpr int MI_WIN_A_ATTRIBUTES = 0x02;
constexpr int MI_GRANULARITY = 0x04;
constexpr int MI_WIN_SIZE = 0x06;
constexpr int MI_WIN_A_SEGMENT = 0x08;
constexpr int MI_WIN_B_SEGMENT = 0x0A;
constexpr int MI_BYTES_PER_LINE = 0x10;
constexpr int MI_X_RESOLUTION = 0x12;
constexpr int MI_Y_RESOLUTION = 0x14;
constexpr int MI_BITS_PER_PIXEL = 0x19;
constexpr int MI_MEMORY_MODEL = 0x1B;
constexpr int MI_PHYS_BASE = 0x28;

struct VesaState {
  bool ready = false;
  bool haveBlock = false;
  uint32_t blockAddress = 0;  // the conventional block: selector, then transfer area
  uint8_t controller[512] = {};
  uint8_t modeInfo[256] = {};
  // Only modes VesaCheckMode accepted; InModeList stops at the 0xFFFF terminator.
  std::vector<uint16_t> modeList;  // usable modes, ending with 0xFFFF
  uint16_t startupMode = 0;
  uint16_t currentMode = 0;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int bytesPerLine = 0;
  int screenSize = 0;
  int accessMethod = ACCESS_NONE;
  uint32_t linearAddress = 0;
  int windowNumber = 0;
  uint32_t windowAddress = 0;
  int windowSize = 0;         // KB
  int windowGranularity = 0;  // KB
  // -1 forces the next windowed copy to set the bank through the BIOS.
  int32_t bank = -1;          // the bank the window shows; -1: not known
};

VesaState vesa;

// Fields of the information blocks, read within the blocks.
uint16_t ControllerU16(size_t at) { return CByteReader(vesa.controller).U16(int64_t(at)); }
uint32_t ControllerU32(size_t at) { return CByteReader(vesa.controller).U32(int64_t(at)); }
uint16_t ModeInfoU16(size_t at) { return CByteReader(vesa.modeInfo).U16(int64_t(at)); }
uint32_t ModeInfoU32(size_t at) { return CByteReader(vesa.modeInfo).U32(int64_t(at)); }
// The word at `p`, two bytes that FlatPtr gave.
uint16_t WordAt(const uint8_t* p) { return CByteReader({p, 2}).U16(0); }

uint32_t TransferArea() { return vesa.blockAddress + TRANSFER_OFFSET; }

// A VBE function through the DPMI host: real-mode INT 10h with the given
// registers, ES:DI set to the transfer address `es_di` when it is non-zero.
RealModeRegs CallVbe(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                     uint32_t es_di = 0) {
  RealModeRegs block{};
  block.eax = ax;
  block.ebx = bx;
  block.ecx = cx;
  block.edx = dx;
  if (es_di != 0) {
    // A flat address split into segment and offset: 0x12342 gives ES 0x1234 and DI 2; 0 means no
    // buffer is passed.
    block.es = uint16_t(es_di / 16);
    block.edi = es_di % 16;
  }
  DpmiRegs r;
  r.ax = DPMI_SIMULATE_INTERRUPT;
  r.bx = 0x10;
  r.cx = 0;
  r.block = &block;
  Int31(r);
  // The registers as the host left them after the interrupt, so callers read AX and BX results
  // from it.
  return block;
}

bool VbeSucceeded(const RealModeRegs& r) { return uint16_t(r.eax) == VBE_OK; }

void ForgetMode() {
  vesa.width = vesa.height = vesa.bitsPerPixel = vesa.bytesPerLine = vesa.screenSize = 0;
  vesa.accessMethod = ACCESS_NONE;
}

void FreeLinearMapping() {
  DpmiRegs r;
  r.ax = DPMI_FREE_PHYSICAL;
  r.bx = uint16_t(vesa.linearAddress >> 16);
  r.cx = uint16_t(vesa.linearAddress);
  Int31(r);
  vesa.linearAddress = 0;
}

bool InModeList(int mode) {
  for (uint16_t m : vesa.modeList) {
    if (m == 0xFFFF) break;
    if (m == mode) return true;
  }
  return false;
}

void FillModeInfo(ModeInfo& out) {
  out.mode = vesa.currentMode;
  out.width = vesa.width;
  out.height = vesa.height;
  out.bitsPerPixel = vesa.bitsPerPixel;
  // Whole pixels per scan line, divided before multiplying: 1,282 bytes at 16 bits give 80 x 8 =
  // 640.
  out.pixelsPerLine = vesa.bitsPerPixel > 0 ? (vesa.bytesPerLine / vesa.bitsPerPixel) * 8 : 0;
  out.screenSize = vesa.screenSize;
}

}  // namespace

int VesaInit() {
  if (vesa.ready) return 1;
  std::memset(vesa.controller, 0, sizeof vesa.controller);
  vesa.haveBlock = false;
  vesa.blockAddress = 0;
  vesa.modeList.clear();
  vesa.startupMode = vesa.currentMode = 0;
  ForgetMode();
  // Set before anything can fail, since VesaClose does nothing unless ready is true.
  vesa.ready = true;

  DpmiRegs alloc;
  alloc.ax = DPMI_ALLOC_DOS_MEMORY;
  alloc.bx = BLOCK_PARAGRAPHS;
  Int31(alloc);
  uint8_t* block = alloc.carry ? nullptr : RealPtr(alloc.ax, 0, BLOCK_PARAGRAPHS * 16u);
  if (block == nullptr) {
    WriteStdout(" \xFE Vesa init error: Can't allocate low memory!\n");
    VesaClose();
    return 0;
  }
  vesa.haveBlock = true;
  // The block's real-mode segment as a flat address, and its selector kept in its first two bytes
  // for VesaClose to free it.
  vesa.blockAddress = uint32_t(alloc.ax) * 16;
  StoreU16({block, BLOCK_PARAGRAPHS * 16u}, 0, alloc.dx);

  // Controller information, asked for in its VBE 2.0 form.
  uint8_t* transfer = block + TRANSFER_OFFSET;
  // The VBE2 signature in the buffer asks the BIOS for the 2.0 form of the block; the reply is
  // copied back only when the call succeeds.
  std::memcpy(vesa.controller, "VBE2", 4);
  std::memcpy(transfer, vesa.controller, sizeof vesa.controller);
  RealModeRegs r = CallVbe(0x4F00, 0, 0, 0, TransferArea());
  if (VbeSucceeded(r)) std::memcpy(vesa.controller, transfer, sizeof vesa.controller);
  if (!VbeSucceeded(r) || std::memcmp(vesa.controller, "VESA", 4) != 0) {
    WriteStdout(" \xFE Can't find VESA driver. Please install VESA 1.2 or later.\n");
    VesaClose();
    return 0;
  }
  if (ControllerU16(CI_VERSION) < 0x0102) {
    WriteStdout(" \xFE VESA driver too old. Please install VESA 1.2 or later.\n");
    VesaClose();
    return 0;
  }

  // The BIOS's mode list, read whole first: it may lie in the transfer area.
  uint32_t modePtr = ControllerU32(CI_MODE_PTR);
  // Real-mode segment:offset to flat: segment 0xC000 with offset 0x0100 gives 0xC0100.
  uint32_t listAddress = (modePtr >> 16) * 16 + (modePtr & 0xFFFF);
  std::vector<uint16_t> biosModes;
  // Copied out before any VesaCheckMode call, because those write mode blocks into the transfer
  // area; a list that leaves readable memory or lacks 0xFFFF ends early.
  for (size_t i = 0; i < MAX_BIOS_MODES; ++i) {
    const uint8_t* p = FlatPtr(listAddress + uint32_t(2 * i), 2);
    if (p == nullptr) break;
    uint16_t mode = WordAt(p);
    if (mode == 0xFFFF) break;
    biosModes.push_back(mode);
  }
  for (uint16_t mode : biosModes) {
    if (VesaCheckMode(mode)) vesa.modeList.push_back(mode);
  }
  vesa.modeList.push_back(0xFFFF);

  r = CallVbe(0x4F03);
  // The mode in force at start, 0 if the query fails; VesaClose and a failed mapping return to it.
  uint16_t inForce = VbeSucceeded(r) ? uint16_t(r.ebx) : 0;
  vesa.startupMode = vesa.currentMode = inForce;
  return 1;
}

int VesaCheckMode(int mode) {
  if (!vesa.ready || !vesa.haveBlock) return 0;
  // The mode block goes 1024 bytes into the transfer area, clear of the controller block; the copy
  // in vesa.modeInfo is what VesaSetMode reads afterwards.
  uint32_t at = TransferArea() + MODE_INFO_OFFSET;
  RealModeRegs r = CallVbe(0x4F01, 0, uint16_t(mode), 0, at);
  const uint8_t* info = FlatPtr(at, sizeof vesa.modeInfo);
  if (!VbeSucceeded(r) || info == nullptr) return 0;
  std::memcpy(vesa.modeInfo, info, sizeof vesa.modeInfo);
  uint16_t attributes = ModeInfoU16(MI_ATTRIBUTES);
  uint8_t model = vesa.modeInfo[MI_MEMORY_MODEL];
  bool supported = (attributes & 0x01) && (attributes & 0x02) && (attributes & 0x10);
  return supported && (model & 6) != 0 ? 1 : 0;
}

int VesaSetMode(int mode, int clear, ModeInfo& out) {
  if (!vesa.ready) return 0;
  bool ownModeInForce = vesa.currentMode != vesa.startupMode;
  // Asking again for the mode this layer already set just reports it, with no BIOS call; messages
  // are printed only while the start-up mode is in force.
  if (ownModeInForce && mode == vesa.currentMode) {
    FillModeInfo(out);
    return 1;
  }
  if (!InModeList(mode)) {
    if (!ownModeInForce) {
      char text[64];
      std::snprintf(text, sizeof text, " \xFE Mode VESA 0x%04x not avaiable.\n",
                    unsigned(mode) & 0xFFFFu);
      WriteStdout(text);
    }
    return 0;
  }
  // Refreshes vesa.modeInfo for this mode; its result is not needed because the mode passed the
  // list check.
  VesaCheckMode(mode);
  uint16_t attributes = ModeInfoU16(MI_ATTRIBUTES);
  uint16_t request = uint16_t(mode);
  if (attributes & 0x80) request |= 0x4000;  // linear frame buffer
  if (!clear) request |= 0x8000;             // keep display memory
  RealModeRegs r = CallVbe(0x4F02, request);
  if (!VbeSucceeded(r)) {
    if (!ownModeInForce) WriteStdout(" \xFE VESA error. Can't set supported video mode.\n");
    return 0;
  }

  vesa.currentMode = uint16_t(mode);
  vesa.width = ModeInfoU16(MI_X_RESOLUTION);
  vesa.height = ModeInfoU16(MI_Y_RESOLUTION);
  vesa.bitsPerPixel = vesa.modeInfo[MI_BITS_PER_PIXEL];
  vesa.bytesPerLine = ModeInfoU16(MI_BYTES_PER_LINE);
  // Bytes of one frame: 1,280 bytes per line x 480 lines give 614,400.
  vesa.screenSize = vesa.bytesPerLine * vesa.height;
  if (vesa.accessMethod == ACCESS_LINEAR) FreeLinearMapping();
  vesa.bank = -1;

  uint32_t physical = ModeInfoU32(MI_PHYS_BASE);
  if (physical != 0) {
    vesa.accessMethod = ACCESS_LINEAR;
    DpmiRegs map;
    map.ax = DPMI_MAP_PHYSICAL;
    map.bx = uint16_t(physical >> 16);
    map.cx = uint16_t(physical);
    // The size to map goes in SI:DI and the physical base in BX:CX; the linear address comes back
    // in BX:CX.
    map.si = uint16_t(uint32_t(vesa.screenSize) >> 16);
    map.di = uint16_t(vesa.screenSize);
    Int31(map);
    uint32_t linear = (uint32_t(map.bx) << 16) | map.cx;
    if (map.carry || linear == 0) {
      // On failure the start-up mode returns and ForgetMode drops the linear access method, so
      // VesaClose will not free a mapping that was never made.
      CallVbe(0x4F02, vesa.startupMode);
      ForgetMode();
      vesa.currentMode = vesa.startupMode;
      WriteStdout(" \xFE DPMI critical error! Can't get physical address mapping.\n");
      return 0;
    }
    vesa.linearAddress = linear;
  } else {
    vesa.accessMethod = ACCESS_WINDOW;
    vesa.windowSize = ModeInfoU16(MI_WIN_SIZE);
    vesa.windowGranularity = ModeInfoU16(MI_GRANULARITY);
    // Window A when its attribute byte has a bit of 0x05 set, window B otherwise.
    if (vesa.modeInfo[MI_WIN_A_ATTRIBUTES] & 0x05) {
      vesa.windowNumber = 0;
      vesa.windowAddress = uint32_t(ModeInfoU16(MI_WIN_A_SEGMENT)) * 16;
    } else {
      vesa.windowNumber = 1;
      vesa.windowAddress = uint32_t(ModeInfoU16(MI_WIN_B_SEGMENT)) * 16;
    }
  }
  FillModeInfo(out);
  return 1;
}

namespace {

// Copies `size` bytes of the screen image, starting `offset` bytes into it,
// to the same place of the frame buffer: in one piece through the linear
// buffer, or bank by bank through the window, moving it only when the bytes
// lie in another bank than the one it shows.
void CopyToScreen(const uint8_t* from, uint32_t offset, uint32_t size) {
  if (vesa.accessMethod == ACCESS_LINEAR) {
    CopyToFlat(vesa.linearAddress + offset, from + offset, size);
    return;
  }
  uint32_t perWindow = uint32_t(vesa.windowSize) * 1024;
  // Bank numbers count granularity units: a 64 KB window with 4 KB granularity gives step 16, so
  // bank 2 is set as position 32.
  uint32_t step = vesa.windowGranularity > 0 ? uint32_t(vesa.windowSize / vesa.windowGranularity) : 0;
  if (perWindow == 0 || step == 0) return;
  while (size > 0) {
    // Offset 150,000 in 64 KB windows lies in bank 2, 18,928 bytes in; at most 46,608 bytes go
    // before the next bank.
    int32_t bank = int32_t(offset / perWindow);
    uint32_t within = offset % perWindow;
    if (bank != vesa.bank) {
      CallVbe(0x4F05, uint16_t(vesa.windowNumber), 0, uint16_t(uint32_t(bank) * step));
      vesa.bank = bank;
    }
    uint32_t k = std::min(perWindow - within, size);
    if (!CopyToFlat(vesa.windowAddress + within, from + offset, k)) return;
    offset += k;
    size -= k;
  }
}

}  // namespace

void VesaPresent(const void* buffer) {
  if (!vesa.ready || vesa.accessMethod == ACCESS_NONE) return;
  Rect whole{0, 0, vesa.width - 1, vesa.height - 1};
  VesaPresentRects(buffer, &whole, 1);
}

void VesaPresentRects(const void* buffer, const Rect* rects, int count) {
  if (!vesa.ready || vesa.accessMethod == ACCESS_NONE || buffer == nullptr || rects == nullptr) {
    return;
  }
  int bytesPerPixel = (vesa.bitsPerPixel + 7) / 8;
  // The clip width is the scan-line length in pixels, which can exceed the visible width; 15 bits
  // per pixel round up to 2 bytes.
  int widthPixels = vesa.bytesPerLine / std::max(bytesPerPixel, 1);
  const uint8_t* from = static_cast<const uint8_t*>(buffer);
  for (int i = 0; i < count; ++i) {
    Rect r;
    if (!RectIntersect(rects[i], Rect{0, 0, widthPixels - 1, vesa.height - 1}, r)) continue;
    uint32_t rowBytes = uint32_t(r.right - r.left + 1) * uint32_t(bytesPerPixel);
    // Each row is copied on its own, since rows lie bytesPerLine apart in both the image and the
    // frame buffer.
    for (int y = r.top; y <= r.bottom; ++y) {
      uint32_t offset = uint32_t(y) * uint32_t(vesa.bytesPerLine) + uint32_t(r.left * bytesPerPixel);
      CopyToScreen(from, offset, rowBytes);
    }
  }
}

void VesaClose() {
  if (!vesa.ready) return;
  if (vesa.accessMethod == ACCESS_LINEAR) FreeLinearMapping();
  if (vesa.currentMode != vesa.startupMode) CallVbe(0x4F02, vesa.startupMode);
  if (vesa.haveBlock) {
    // The block's selector is read back from its first two bytes, where VesaInit stored it.
    const uint8_t* block = FlatPtr(vesa.blockAddress, 2);
    DpmiRegs r;
    r.ax = DPMI_FREE_DOS_MEMORY;
    r.dx = block != nullptr ? WordAt(block) : 0;
    Int31(r);
    vesa.haveBlock = false;
  }
  vesa.modeList.clear();
  vesa.modeList.shrink_to_fit();
  vesa.ready = false;
}
