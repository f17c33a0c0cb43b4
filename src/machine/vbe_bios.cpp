/*
 * Emulates the adapter's INT 10h VESA functions over a 4 MiB display memory array. The array is
 * registered on the bus as a physical region and is reached either through linear mappings or by
 * copying between it and bank windows in conventional memory. Interrupt dispatches on AL once AH
 * is 4Fh. SetMode opens the host display and loads the windows. WindowControl flushes the written
 * windows into display memory before moving one and loads the new bank after. Written turns each
 * reported write into a changed rectangle that TakeChanges hands out and clears.
 */
#include "machine/vbe_bios.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "format/byte_writer.h"
#include "format/code_page.h"

namespace {

// A real-mode far pointer as a doubleword: offset low, segment high.
uint32_t FarPtr(uint16_t segment, uint16_t offset) { return (uint32_t(segment) << 16) | offset; }

// Rounds up to whole bytes: 15 bits give 2, 24 give 3.
int BytesPerPixel(int bitsPerPixel) { return (bitsPerPixel + 7) / 8; }

// Lines are packed with no padding, so 640 pixels at 16 bits give 1280 bytes a line; depths other
// than 15 and 16 get the 8:8:8 layout.
VbeMode DirectMode(uint16_t number, uint16_t width, uint16_t height, uint8_t bits) {
  VbeMode m;
  m.number = number;
  m.width = width;
  m.height = height;
  m.bitsPerPixel = bits;
  m.bytesPerLine = uint16_t(width * BytesPerPixel(bits));
  if (bits == 15) {
    m.redSize = 5, m.redPosition = 10, m.greenSize = 5, m.greenPosition = 5;
    m.blueSize = 5, m.bluePosition = 0;
  } else if (bits == 16) {
    m.redSize = 5, m.redPosition = 11, m.greenSize = 6, m.greenPosition = 5;
    m.blueSize = 5, m.bluePosition = 0;
  } else {
    m.redSize = 8, m.redPosition = 16, m.greenSize = 8, m.greenPosition = 8;
    m.blueSize = 8, m.bluePosition = 0;
  }
  return m;
}

// Where the BIOS keeps its strings in the ROM segment.
constexpr uint16_t OEM_STRING = 0x0000;
constexpr uint16_t VENDOR_NAME = 0x0040;
constexpr uint16_t PRODUCT_NAME = 0x0060;
constexpr uint16_t PRODUCT_REVISION = 0x0080;
// The list and its 0xFFFF terminator must end inside the 64 KiB segment: (0x10000 - 0x100) / 2 is
// 32640 words, and one for the terminator leaves 32639 modes.
constexpr size_t MAX_LISTED_MODES = (0x10000 - VbeBios::MODE_LIST_OFFSET) / 2 - 1;

}  // namespace

// Registering display memory as a physical region lets a DPMI mapping of VRAM_PHYSICAL reach vram
// directly; the destructor removes both the region and the INT 10h hook.
VbeBios::VbeBios(CSystemBus& b, Host& h) : bus(b), host(h), vram(VRAM_SIZE, 0) {
  changes.reserve(MAX_CHANGES);  // a frame allocates nothing
  modes = StandardModes();
  bus.AddPhysicalRegion(VRAM_PHYSICAL, VRAM_SIZE, vram.data());
  bus.SetInterrupt(0x10, [this](CpuRegs& regs) { Interrupt(regs); });
}

VbeBios::~VbeBios() {
  bus.SetInterrupt(0x10, nullptr);
  bus.RemovePhysicalRegion(VRAM_PHYSICAL);
}

std::vector<VbeMode> VbeBios::StandardModes() {
  return {DirectMode(0x110, 640, 480, 15), DirectMode(0x111, 640, 480, 16),
          DirectMode(0x112, 640, 480, 24), DirectMode(0x114, 800, 600, 16),
          DirectMode(0x117, 1024, 768, 16)};
}

VbeMode* VbeBios::FindMode(uint16_t number) {
  for (VbeMode& m : modes) {
    if (m.number == number) return &m;
  }
  return nullptr;
}

void VbeBios::Interrupt(CpuRegs& regs) {
  if (!present || regs.ah() != 0x4F) return;  // no such function: registers stay
  switch (regs.al()) {
    case 0x00:
      ControllerInformation(regs);
      break;
    case 0x01:
      ModeInformation(regs);
      break;
    case 0x02:
      SetMode(regs);
      break;
    case 0x03:
      // Bit 14 of BX reports the linear buffer in use, so mode 0x111 set linear reads back as
      // 0x4111.
      regs.SetBx(uint16_t(current | (linear ? 0x4000 : 0)));
      regs.SetAx(OK);
      break;
    case 0x05:
      WindowControl(regs);
      break;
    default:
      regs.SetAx(FAILED);
      break;
  }
}

// ---- 4F00h -----------------------------------------------------------------

void VbeBios::ControllerInformation(CpuRegs& regs) {
  // ES:DI as a real-mode address, segment times 16 plus offset; all 512 bytes must resolve so that
  // a VBE 2.0 block fits.
  uint8_t* block = bus.FlatPtr(uint32_t(regs.es) * 16 + regs.di(), 512);
  if (block == nullptr) {
    regs.SetAx(FAILED);
    return;
  }
  // The strings and the mode list, where a ROM keeps them.
  uint8_t* rom = bus.Conventional() + uint32_t(ROM_SEGMENT) * 16;
  auto putString = [rom](uint16_t at, const char* text) {
    std::memcpy(rom + at, text, std::strlen(text) + 1);
  };
  putString(OEM_STRING, "Vetra VBE adapter");
  putString(VENDOR_NAME, "Vetra");
  putString(PRODUCT_NAME, "Software VGA");
  putString(PRODUCT_REVISION, "1.0");
  // The strings and the list are rewritten on every call, so edits to modes show in the next
  // 4F00h.
  size_t listed = std::min(modes.size(), MAX_LISTED_MODES);
  // The span covers the longest possible list plus its terminator, so the stores stay inside the
  // ROM segment for any count.
  std::span<uint8_t> list(rom + MODE_LIST_OFFSET, 2 * (MAX_LISTED_MODES + 1));
  for (size_t i = 0; i < listed; ++i) StoreU16(list, 2 * i, modes[i].number);
  StoreU16(list, 2 * listed, 0xFFFF);

  // A caller that asks with "VBE2" gets the 512-byte block of VBE 2.0.
  bool vbe2 = std::memcmp(block, "VBE2", 4) == 0 && version >= 0x0200;
  std::span<uint8_t> info(block, vbe2 ? 512 : 256);
  std::memset(block, 0, info.size());
  std::memcpy(block, "VESA", 4);
  StoreU16(info, 0x04, version);
  StoreU32(info, 0x06, FarPtr(ROM_SEGMENT, OEM_STRING));
  StoreU32(info, 0x0A, 0);  // capabilities: fixed 6-bit DAC
  StoreU32(info, 0x0E, FarPtr(ROM_SEGMENT, MODE_LIST_OFFSET));
  // Total memory in 64 KiB units: 4 MiB gives 64.
  StoreU16(info, 0x12, uint16_t(VRAM_SIZE / 65536));
  if (vbe2) {
    StoreU16(info, 0x14, 0x0100);
    StoreU32(info, 0x16, FarPtr(ROM_SEGMENT, VENDOR_NAME));
    StoreU32(info, 0x1A, FarPtr(ROM_SEGMENT, PRODUCT_NAME));
    StoreU32(info, 0x1E, FarPtr(ROM_SEGMENT, PRODUCT_REVISION));
  }
  regs.SetAx(OK);
}

// ---- 4F01h -----------------------------------------------------------------

void VbeBios::ModeInformation(CpuRegs& regs) {
  // Only the low nine bits name the mode, so flag bits such as 0x4000 in CX are ignored.
  const VbeMode* mode = FindMode(regs.cx() & 0x01FF);
  uint8_t* block = bus.FlatPtr(uint32_t(regs.es) * 16 + regs.di(), 256);
  if (mode == nullptr || block == nullptr) {
    regs.SetAx(FAILED);
    return;
  }
  std::span<uint8_t> info(block, 256);
  std::memset(block, 0, info.size());
  // Bit 7 comes from linearSupported alone, whatever the mode table holds.
  uint16_t attributes = uint16_t((mode->attributes & ~0x80) | (linearSupported ? 0x80 : 0));
  StoreU16(info, 0x00, attributes);
  block[0x02] = windows.aAttributes;
  block[0x03] = windows.bAttributes;
  StoreU16(info, 0x04, windows.granularityKb);
  StoreU16(info, 0x06, windows.sizeKb);
  StoreU16(info, 0x08, windows.aSegment);
  StoreU16(info, 0x0A, windows.bSegment);
  StoreU32(info, 0x0C, 0);  // WinFuncPtr: no far-call bank switch
  StoreU16(info, 0x10, mode->bytesPerLine);
  StoreU16(info, 0x12, mode->width);
  StoreU16(info, 0x14, mode->height);
  block[0x16] = 8;   // character cell
  block[0x17] = 16;
  block[0x18] = 1;   // planes
  block[0x19] = mode->bitsPerPixel;
  block[0x1A] = 1;   // banks
  block[0x1B] = mode->memoryModel;
  block[0x1C] = 0;   // bank size
  // Example: 640 x 480 at 16 bits is 1280 * 480 = 614400 bytes, so 4 MiB holds 6 pages and the
  // field, counting images beyond the first, says 5; the clamp keeps it within a byte.
  uint32_t screenBytes = uint32_t(mode->bytesPerLine) * mode->height;
  uint32_t pages = screenBytes > 0 ? VRAM_SIZE / screenBytes : 1;
  block[0x1D] = uint8_t(std::clamp<uint32_t>(pages, 1, 256) - 1);
  block[0x1E] = 1;
  block[0x1F] = mode->redSize;
  block[0x20] = mode->redPosition;
  block[0x21] = mode->greenSize;
  block[0x22] = mode->greenPosition;
  block[0x23] = mode->blueSize;
  block[0x24] = mode->bluePosition;
  // Bits not given to a colour are reserved, placed just above the colour bits; a 32-bit 8:8:8
  // mode has 8 reserved bits at position 24.
  int colourBits = mode->redSize + mode->greenSize + mode->blueSize;
  int spare = mode->bitsPerPixel > colourBits ? mode->bitsPerPixel - colourBits : 0;
  block[0x25] = uint8_t(spare);
  block[0x26] = uint8_t(spare > 0 ? colourBits : 0);
  block[0x27] = 0;
  StoreU32(info, 0x28, linearSupported ? VRAM_PHYSICAL : 0);
  // The linear line length field exists only from VBE 3.0 on.
  if (version >= 0x0300) StoreU16(info, 0x32, mode->bytesPerLine);
  regs.SetAx(OK);
}

// ---- 4F02h -----------------------------------------------------------------

void VbeBios::SetMode(CpuRegs& regs) {
  uint16_t request = regs.bx();
  // Recorded before any check, so even a refused request can be read back.
  lastRequest = request;
  uint16_t number = request & 0x01FF;
  bool wantLinear = (request & 0x4000) != 0;
  bool keepMemory = (request & 0x8000) != 0;
  // Text mode needs no table entry and always succeeds.
  if (number == TEXT_MODE) {
    SetTextMode();
    regs.SetAx(OK);
    return;
  }
  const VbeMode* mode = FindMode(number);
  // A mode is refused unless it is marked supported, has a depth, has lines long enough for its
  // width and fits display memory.
  bool usable = mode != nullptr && (mode->attributes & 0x01) != 0 && mode->bitsPerPixel > 0 &&
                uint32_t(mode->width) * BytesPerPixel(mode->bitsPerPixel) <= mode->bytesPerLine &&
                uint32_t(mode->bytesPerLine) * mode->height <= VRAM_SIZE;
  if (!usable || (wantLinear && !linearSupported)) {
    regs.SetAx(FAILED);
    return;
  }
  // A display of another size is closed first; OpenDisplay is called either way.
  if (graphics && (graphicsMode.width != mode->width || graphicsMode.height != mode->height)) {
    host.CloseDisplay();
  }
  std::string why;
  if (!host.OpenDisplay(mode->width, mode->height, why)) {
    std::string text;
    // Bytes outside printable ASCII become '?', and an empty reason gets a stock one.
    for (char c : why) text += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (text.empty()) text = "unknown reason";
    host.WriteStdout(Cp437ToUtf8(" \xFE Can't open the display: " + text + "\n"));
    // A failed open falls back to text mode, so no graphics mode is left in force.
    SetTextMode();
    regs.SetAx(FAILED);
    return;
  }
  graphics = true;
  graphicsMode = *mode;
  current = number;
  linear = wantLinear;
  windowPosition[0] = windowPosition[1] = 0;
  // Bit 15 of the request keeps display memory as it was; both windows start at bank 0 either way.
  if (!keepMemory) std::fill(vram.begin(), vram.end(), uint8_t(0));
  // In window mode the first bank is copied into conventional memory, so reads through a window
  // see display memory.
  if (!linear) LoadWindows();
  // The whole picture is marked changed, replacing any rectangles left from the previous mode.
  NoteWholePicture();
  regs.SetAx(OK);
}

void VbeBios::SetTextMode() {
  // Pending rectangles are dropped, since none are handed out in text mode.
  changes.clear();
  graphics = false;
  linear = false;
  current = TEXT_MODE;
  host.CloseDisplay();
}

// ---- 4F05h and the windows -------------------------------------------------

void VbeBios::WindowControl(CpuRegs& regs) {
  // Windows work only in a banked graphics mode.
  if (!graphics || linear) {
    regs.SetAx(INVALID_IN_MODE);
    return;
  }
  int w = regs.bl();
  if (w > 1 || !WindowExists(w)) {
    regs.SetAx(FAILED);
    return;
  }
  // BH 1 reads the position into DX, BH 0 sets it, and any other BH fails.
  if (regs.bh() == 1) {
    regs.SetDx(uint16_t(windowPosition[w]));
    regs.SetAx(OK);
    return;
  }
  // A bank starting at or past the end of display memory is refused: at 64 KiB granularity DX 64
  // starts at 4 MiB and fails, while DX 63 is the last bank.
  if (regs.bh() != 0 || uint64_t(regs.dx()) * windows.granularityKb * 1024 >= VRAM_SIZE) {
    regs.SetAx(FAILED);
    return;
  }
  // The old bank's writes are folded into display memory before the move and the new bank is
  // loaded after; otherwise writes would be lost or reads stale.
  FlushWindows();
  windowPosition[w] = regs.dx();
  ++windowMoves;
  LoadWindows();
  regs.SetAx(OK);
}

bool VbeBios::WindowExists(int w) const {
  uint8_t attributes = w == 0 ? windows.aAttributes : windows.bAttributes;
  // A window exists only with bit 0 set, a non-zero size and its whole span inside the first
  // megabyte.
  return (attributes & 0x01) != 0 && WindowBase(w) + windows.sizeKb * 1024u <= CSystemBus::CONVENTIONAL_SIZE &&
         windows.sizeKb > 0;
}

// Two windows at one segment (a read window and a write window) show one
// piece of memory: the writable one decides what it holds.
bool VbeBios::WindowOwnsSegment(int w) const {
  if (!WindowExists(w)) return false;
  int other = 1 - w;
  // A window that is alone at its segment owns it.
  if (!WindowExists(other) || WindowBase(other) != WindowBase(w)) return true;
  bool aWritable = (windows.aAttributes & 0x04) != 0;
  bool bWritable = (windows.bAttributes & 0x04) != 0;
  // When both windows share a segment, B owns it only if B is writable and A is not; otherwise A
  // does, so exactly one of the two copies that memory.
  bool bOwns = !aWritable && bWritable;
  return w == 1 ? bOwns : !bOwns;
}

uint32_t VbeBios::WindowBase(int w) const {
  return uint32_t(w == 0 ? windows.aSegment : windows.bSegment) * 16;
}

void VbeBios::FlushWindows() {
  if (!graphics || linear) return;
  for (int w = 0; w < 2; ++w) {
    uint8_t attributes = w == 0 ? windows.aAttributes : windows.bAttributes;
    // Only the owning window, and only if it is writable, is copied back, so a read-only window
    // never overwrites display memory.
    if (!WindowOwnsSegment(w) || (attributes & 0x04) == 0) continue;
    uint64_t at = uint64_t(windowPosition[w]) * windows.granularityKb * 1024;
    if (at >= VRAM_SIZE) continue;
    // The copy stops at the end of display memory when the last bank is shorter than the window.
    size_t n = size_t(std::min<uint64_t>(windows.sizeKb * 1024u, VRAM_SIZE - at));
    std::memcpy(vram.data() + at, bus.Conventional() + WindowBase(w), n);
  }
}

void VbeBios::LoadWindows() {
  for (int w = 0; w < 2; ++w) {
    if (!WindowOwnsSegment(w)) continue;
    uint8_t* window = bus.Conventional() + WindowBase(w);
    size_t size = windows.sizeKb * 1024u;
    uint64_t at = uint64_t(windowPosition[w]) * windows.granularityKb * 1024;
    // Any part of the window past display memory is zero-filled.
    size_t n = at < VRAM_SIZE ? size_t(std::min<uint64_t>(size, VRAM_SIZE - at)) : 0;
    if (n > 0) std::memcpy(window, vram.data() + at, n);
    std::memset(window + n, 0, size - n);
  }
}

DisplayFrame VbeBios::Frame() {
  if (!graphics) return {};
  // Flushing first lets writes through a window reach the picture without waiting for a bank
  // switch.
  FlushWindows();
  DisplayFrame f;
  f.width = graphicsMode.width;
  f.height = graphicsMode.height;
  f.bitsPerPixel = graphicsMode.bitsPerPixel;
  f.pitch = graphicsMode.bytesPerLine;
  f.pixels = vram.data();
  return f;
}

// ---- Changes ---------------------------------------------------------------

void VbeBios::Written(const uint8_t* at, size_t size) {
  if (!graphics || size == 0) return;
  const uint8_t* memory = vram.data();
  // A pointer into vram is a write through the linear buffer; other pointers count only if they
  // fall inside an owning window.
  if (at >= memory && at < memory + vram.size()) {
    NoteChange(uint64_t(at - memory), size);
    return;
  }
  if (linear) return;
  const uint8_t* conventional = bus.Conventional();
  for (int w = 0; w < 2; ++w) {
    if (!WindowOwnsSegment(w)) continue;
    const uint8_t* window = conventional + WindowBase(w);
    size_t windowSize = windows.sizeKb * 1024u;
    if (at < window || at >= window + windowSize) continue;
    uint64_t base = uint64_t(windowPosition[w]) * windows.granularityKb * 1024;
    // The size is cut at the window's end. Example: at 64 KiB granularity with window A at
    // position 2, a write at A000h:0010h becomes display offset 0x20010.
    NoteChange(base + uint64_t(at - window), std::min<uint64_t>(size, window + windowSize - at));
  }
}

void VbeBios::NoteChange(uint64_t offset, uint64_t size) {
  uint64_t pitch = graphicsMode.bytesPerLine;
  uint32_t bytes = uint32_t(BytesPerPixel(graphicsMode.bitsPerPixel));
  if (pitch == 0 || bytes == 0 || size == 0) return;
  // Called once a row written, so one division finds the row (in 32 bits
  // where the offset allows, the cheaper one); a write that ends on the row
  // it starts on (nearly all) needs no second, and 2- and 4-byte pixels are
  // counted by shifts.
  uint64_t row = offset <= UINT32_MAX ? uint32_t(offset) / uint32_t(pitch) : offset / pitch;
  uint32_t column = uint32_t(offset - row * pitch);  // below 64 KiB
  // Example at pitch 1280: offset 2600 is row 2, column 40, and 100 bytes end at column 139 on the
  // same row, so no second division is needed.
  uint64_t lastRow = column + size <= pitch ? row : (offset + size - 1) / pitch;
  // Rows past the screen clamp to height for the top and height - 1 for the bottom, so a write
  // wholly below the picture gives top > bottom and is dropped.
  int top = int(std::min<uint64_t>(row, graphicsMode.height));
  int bottom = int(std::min<uint64_t>(lastRow, graphicsMode.height - 1u));
  if (top > bottom) return;
  int left = 0;
  int right = graphicsMode.width - 1;
  // Only a one-row change is narrowed to columns. One that runs past the row's end into rows off
  // screen keeps the full width on the right.
  if (top == bottom) {
    // Example at 2 bytes a pixel: columns 40 to 139 give pixels 20 to 69.
    auto pixel = [bytes](uint32_t at) { return bytes == 2 ? at >> 1 : bytes == 4 ? at >> 2 : at / bytes; };
    left = int(std::min<uint32_t>(pixel(column), graphicsMode.width));
    if (lastRow == row) {
      uint32_t lastColumn = column + uint32_t(size) - 1;  // on the same row: below 64 KiB
      right = int(std::min<uint32_t>(pixel(lastColumn), graphicsMode.width - 1u));
    }
    if (left > right) return;  // past the visible part of the line
  }
  DisplayRect r{left, top, right - left + 1, bottom - top + 1};
  ++changeCount;
  // Rows of one rectangle, written one after another, grow one area.
  if (!changes.empty()) {
    DisplayRect& p = changes.back();
    // A rectangle directly below the last one, with the same left edge and width, extends it, so a
    // full-width fill stays one area.
    if (p.x == r.x && p.width == r.width && p.y + p.height == r.y) {
      p.height += r.height;
      return;
    }
  }
  if (changes.size() < MAX_CHANGES) {
    changes.push_back(r);
    return;
  }
  // When the list is full, the new rectangle and all pending ones collapse into one bounding box,
  // leaving room for 63 more.
  int x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  for (const DisplayRect& c : changes) {
    x0 = std::min(x0, c.x);
    y0 = std::min(y0, c.y);
    x1 = std::max(x1, c.x + c.width);
    y1 = std::max(y1, c.y + c.height);
  }
  changes.assign(1, DisplayRect{x0, y0, x1 - x0, y1 - y0});
}

void VbeBios::NoteWholePicture() {
  ++changeCount;
  changes.assign(1, DisplayRect{0, 0, graphicsMode.width, graphicsMode.height});
}

void VbeBios::TakeChanges(std::vector<DisplayRect>& out) {
  if (!graphics) return;
  // The rectangles are appended after what out already holds.
  out.insert(out.end(), changes.begin(), changes.end());
  changes.clear();
}
