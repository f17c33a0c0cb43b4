// The platform door over the headless machine: DPMI memory, interrupts,
// mappings, keys, clock, retrace, files, output and end of process.
#include <gtest/gtest.h>

#include <cstring>

#include "machine/text_screen.h"
#include "platform/dos.h"
#include "platform/dpmi.h"
#include "support/headless.h"

namespace {

// Up to six 16-bit inputs go into a register block for Int31. The block comes back as Int31 left
// it, so callers read carry and the result registers from it.
DpmiRegs Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t si = 0,
              uint16_t di = 0) {
  DpmiRegs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.si = si;
  r.di = di;
  Int31(r);
  return r;
}

TEST(Dpmi, DosMemoryIsAllocatedFreedAndRefusedWhenExhausted) {
  HeadlessMachine m;
  // 129 paragraphs is 2064 bytes. AX returns the block's real-mode segment and DX its selector.
  DpmiRegs a = Call(DPMI_ALLOC_DOS_MEMORY, 129);
  ASSERT_FALSE(a.carry);
  DpmiRegs b = Call(DPMI_ALLOC_DOS_MEMORY, 129);
  ASSERT_FALSE(b.carry);
  EXPECT_GE(b.ax, a.ax + 129);  // blocks do not overlap
  EXPECT_NE(a.dx, b.dx);        // each has its own selector
  // The block is reachable through flat addressing of the first megabyte.
  ASSERT_NE(RealPtr(a.ax, 0, 129 * 16), nullptr);
  // The segment times 16 gives the block's byte offset in conventional memory.
  EXPECT_EQ(RealPtr(a.ax, 0), m->Bus().Conventional() + a.ax * 16);

  // 0xF000 paragraphs, which is 960 KiB, cannot fit. Carry is set and BX reports the largest free
  // block.
  DpmiRegs big = Call(DPMI_ALLOC_DOS_MEMORY, 0xF000);
  EXPECT_TRUE(big.carry);
  EXPECT_EQ(big.bx, m->LargestFreeParagraphs());

  // A block is freed by its selector in DX, so a second free of the same selector fails.
  EXPECT_FALSE(Call(DPMI_FREE_DOS_MEMORY, 0, 0, a.dx).carry);
  EXPECT_TRUE(Call(DPMI_FREE_DOS_MEMORY, 0, 0, a.dx).carry);  // already free
  DpmiRegs again = Call(DPMI_ALLOC_DOS_MEMORY, 129);
  EXPECT_EQ(again.ax, a.ax);  // first fit reuses the hole
}

// The device on 0x33 sees the caller's block: AX 41 comes back as 42 and CX as 0x1234. Interrupt
// 0x10 has no device, so the block must come back byte for byte.
TEST(Dpmi, InterruptReachesItsDeviceAndAnUnservedOneLeavesTheBlock) {
  HeadlessMachine m;
  m->Bus().SetInterrupt(0x33, [](CpuRegs& r) {
    r.SetAx(uint16_t(r.ax() + 1));
    r.SetCx(0x1234);
  });
  RealModeRegs block{};
  block.eax = 41;
  DpmiRegs r;
  r.ax = DPMI_SIMULATE_INTERRUPT;
  r.bx = 0x33;
  r.block = &block;
  Int31(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(block.eax, 42u);
  EXPECT_EQ(block.ecx, 0x1234u);

  RealModeRegs untouched{};
  // Filling with 0x5A means any write, even a zero, changes a byte that memcmp would see.
  std::memset(&untouched, 0x5A, sizeof untouched);
  RealModeRegs copy = untouched;
  RealModeInterrupt(0x10, untouched);
  EXPECT_EQ(std::memcmp(&copy, &untouched, sizeof copy), 0);
}

TEST(Dpmi, PhysicalMappingsOfTextMemoryAndDeviceMemory) {
  HeadlessMachine m;
  // BX:CX give the physical address 0x000B:0x8000, which is 0xB8000, and SI:DI give the size of
  // 4000 bytes. The linear address comes back in BX:CX.
  DpmiRegs text = Call(DPMI_MAP_PHYSICAL, 0x000B, 0x8000, 0, 0, 4000);
  ASSERT_FALSE(text.carry);
  uint32_t linear = (uint32_t(text.bx) << 16) | text.cx;
  EXPECT_EQ(FlatPtr(linear, 4000), m->Bus().Conventional() + 0xB8000);

  std::vector<uint8_t> vram(1 << 20);
  m->Bus().AddPhysicalRegion(0xE0000000, uint32_t(vram.size()), vram.data());
  // 0xE000:0x0000 is 0xE0000000, the start of the region just added, and SI:DI 0x0009:0x6000 is
  // 0x96000 bytes.
  DpmiRegs fb = Call(DPMI_MAP_PHYSICAL, 0xE000, 0x0000, 0, 0x0009, 0x6000);  // 614,400 bytes
  ASSERT_FALSE(fb.carry);
  uint32_t fbLinear = (uint32_t(fb.bx) << 16) | fb.cx;
  EXPECT_EQ(FlatPtr(fbLinear, 614400), vram.data());
  // FlatPtr gives null when the asked length runs past the mapping's end. After the mapping is
  // freed by its linear address, even one byte gives null.
  EXPECT_EQ(FlatPtr(fbLinear, 614401), nullptr);  // past the mapping
  EXPECT_FALSE(Call(DPMI_FREE_PHYSICAL, fb.bx, fb.cx).carry);
  EXPECT_EQ(FlatPtr(fbLinear, 1), nullptr);

  // 0xD0000000 has no region behind it. With mappings refused, even the backed address 0xE0000000
  // fails.
  EXPECT_TRUE(Call(DPMI_MAP_PHYSICAL, 0xD000, 0, 0, 0, 16).carry);  // nothing there
  m->SetRefuseMappings(true);
  EXPECT_TRUE(Call(DPMI_MAP_PHYSICAL, 0xE000, 0, 0, 0, 16).carry);
}

// PushKey takes the character and the scan code. ReadKey returns the character, or 0 and then the
// scan code for a key with no character, and KeyWaiting stays 1 between those two reads.
TEST(Dos, KeysComeFirstInFirstOutWithExtendedKeysAsZeroThenScanCode) {
  HeadlessMachine m;
  EXPECT_EQ(KeyWaiting(), 0);
  m->PushKey('a', 0x1E);
  m->PushKey(0, 59);  // F1
  m->PushKey(27, 1);
  EXPECT_EQ(KeyWaiting(), 1);
  EXPECT_EQ(KeyWaiting(), 1);  // testing does not take the key
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(KeyWaiting(), 1);
  EXPECT_EQ(ReadKey(), 59);
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(KeyWaiting(), 0);
  // Twenty keys are pushed but only fifteen come out, so the keys past the fifteenth are dropped.
  for (int i = 0; i < 20; ++i) m->PushKey(uint8_t('a' + i), 0);
  int n = 0;
  while (KeyWaiting()) {
    ReadKey();
    ++n;
  }
  EXPECT_EQ(n, 15);  // the queue holds fifteen keys
}

// The host clock counts microseconds. 12,345,678 µs is 12,345.678 ms, which ClockMs rounds down to
// the 10 ms step 12,340. SleepMs(7) adds 7000 µs to the host clock.
TEST(Dos, ClockMovesInStepsOfTenMillisecondsAndSleepAdvancesIt) {
  HeadlessMachine m;
  EXPECT_EQ(ClockMs(), 0u);
  m.host->now = 12'345'678;  // microseconds
  EXPECT_EQ(ClockMs(), 12340u);
  SleepMs(7);
  EXPECT_EQ(m.host->now, 12'352'678u);
}

// Bit 3 of port 0x3DA is the VGA vertical retrace bit. The two loops wait for the current blank to
// end and then for the next one, and the reads themselves move the host clock on to each frame's
// start.
TEST(Dos, RetraceWaitSleepsUntilTheNextFrameAndNeverSpins) {
  HeadlessMachine m;
  m.host->now = 5000;  // inside frame 0, after its blank
  int reads = 0;
  for (int frame = 1; frame <= 3; ++frame) {
    while (PortIn(0x3DA) & 8) ++reads;
    while (!(PortIn(0x3DA) & 8)) ++reads;
    EXPECT_EQ(m.host->retraces, uint64_t(frame));
    // (n·1,000,000 + 59) / 60 rounds up, so frame 1 starts at 16,667 µs.
    EXPECT_EQ(m.host->now, (uint64_t(frame) * 1000000 + 59) / 60);  // a steady 60 Hz
  }
  EXPECT_LE(reads, 9);  // a handful of reads a frame, no spinning
}

// Names match with backslashes as separators and with letter case ignored. FileSeek returns 0 on
// success, FileRead returns the bytes read, and a closed handle reads -1.
TEST(Dos, FilesOpenReadSeekWithBackslashesAndLetterCaseIgnored) {
  HeadlessMachine m;
  TempDir dir;
  dir.Write("data/Font1.TDF", std::string("0123456789"));
  m->Files().SetCurrentDirectory(dir.Path());
  int h = FileOpen("DATA\\font1.tdf");
  ASSERT_GE(h, 0);
  EXPECT_EQ(FileLength(h), 10);
  char buf[8] = {};
  EXPECT_EQ(FileRead(h, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(FileSeek(h, 8), 0);
  EXPECT_EQ(FileRead(h, buf, 8), 2);  // fewer at the end
  FileClose(h);
  EXPECT_EQ(FileRead(h, buf, 1), -1);  // closed
  EXPECT_EQ(FileOpen("data\\missing.tdf"), -1);
  EXPECT_EQ(FileOpen("data"), -1);  // a folder is not a file
}

TEST(Dos, AnAliasNamesAFileBeneathTheCurrentDirectoryOnly) {
  TempDir dir;
  dir.Write("in/issue3.pak", std::string("pack"));
  dir.Write("in/sub/deep.pak", std::string("deep"));
  dir.Write("in/link.pak", std::string());
  std::filesystem::remove(dir.Path() / "in/link.pak");
  // The link leads out of in/ to out.pak, which is written afterwards.
  std::filesystem::create_symlink(dir.Path() / "out.pak", dir.Path() / "in/link.pak");
  dir.Write("out.pak", std::string("outside"));
  struct Case {
    const char* target;
    const char* opened;  // the bytes read through "VETRA2.DAT"; null: it names nothing
  } cases[] = {
      {"issue3.pak", "pack"},
      {"sub/deep.pak", "deep"},
      {"../out.pak", nullptr},
      {"link.pak", nullptr},  // a link leading out of the folder
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // A fresh machine for each case keeps one alias from carrying into the next case.
    HeadlessMachine m;
    m->Files().SetCurrentDirectory(dir.Path() / "in");
    m->Files().Alias("vetra2.dat", c.target);
    int h = FileOpen("VETRA2.DAT");
    if (c.opened == nullptr) {
      EXPECT_EQ(h, -1) << c.target;
      continue;
    }
    ASSERT_GE(h, 0) << c.target;
    char buf[8] = {};
    int32_t n = FileRead(h, buf, sizeof buf);
    // A failed read returns -1, which is clamped to 0 before it is used as a length.
    EXPECT_EQ(std::string(buf, size_t(n > 0 ? n : 0)), c.opened);
    FileClose(h);
  }
  HeadlessMachine m;
  m->Files().SetCurrentDirectory(dir.Path() / "in");
  m->Files().Alias("vetra2.dat", dir.Path() / "in" / "issue3.pak");
  EXPECT_EQ(FileOpen("vetra2.dat"), -1);  // an absolute target names nothing
  // Empty names clear the alias, and issue3.pak still opens by its own name.
  m->Files().Alias({}, {});
  EXPECT_EQ(FileOpen("vetra2.dat"), -1);
  EXPECT_GE(FileOpen("issue3.pak"), 0);  // the file keeps its own name
}

// ExitProcess unwinds out of the function that Run runs, and Run returns its status. A function
// that simply returns gives its return value instead. Byte 0xFE in code page 437 is written as
// U+25A0 in UTF-8.
TEST(Dos, OutputIsUtf8AndEndOfProcessUnwindsWithItsStatus) {
  HeadlessMachine m;
  int status = m.Run([]() -> int {
    WriteStdout(" \xFE Critical error: No memory.\n");
    WriteStderr("x\n");
    ExitProcess(3);
  });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(m.host->out, " \u25A0 Critical error: No memory.\n");
  EXPECT_EQ(m.host->err, "x\n");
  EXPECT_EQ(m.Run([] { return 7; }), 7);
}

TEST(TextScreen, ShownAtPowerOffOnlyWhenTheProgramMappedTextMemory) {
  {
    HeadlessMachine m;
    m->PowerOff();
    EXPECT_FALSE(m.host->terminal.textScreenShown);
  }
  HeadlessMachine m;
  DpmiRegs r = Call(DPMI_MAP_PHYSICAL, 0x000B, 0x8000, 0, 0, 4000);
  uint8_t* text = FlatPtr((uint32_t(r.bx) << 16) | r.cx, 4000);
  for (int i = 0; i < 2000; ++i) {
    text[i * 2] = ' ';
    text[i * 2 + 1] = 0x07;
  }
  const char* hello = "Hello \xFE";
  // Offset 160 is the start of row 1, since each row is 80 cells of two bytes.
  for (int i = 0; hello[i]; ++i) text[160 + i * 2] = uint8_t(hello[i]);
  m->PowerOff();
  ASSERT_TRUE(m.host->terminal.textScreenShown);
  // Twenty-five rows, each ending in a newline, with trailing blanks dropped: row 0 is empty, row
  // 1 reads "Hello ■", and 23 empty rows follow.
  std::string expected = "\nHello \u25A0\n" + std::string(23, '\n');
  EXPECT_EQ(m.host->terminal.textScreen, expected);
}

TEST(TextScreen, AnsiRenderingGivesEachColourChangeOneEscape) {
  std::vector<uint8_t> cells(4000, 0);
  for (int i = 0; i < 2000; ++i) {
    cells[i * 2] = ' ';
    cells[i * 2 + 1] = 0x1F;  // bright white on blue
  }
  cells[0] = 'A';
  cells[1] = 0x4E;  // yellow on red
  std::string s = RenderTextScreen(cells.data(), true);
  // Attribute 0x4E, yellow on red, gives 93;41, and the change to 0x1F gives one 97;44 escape
  // before the first blank. The blanks after it need no further escape, because the colour does
  // not change.
  EXPECT_EQ(s.rfind("\x1b[93;41mA\x1b[97;44m ", 0), 0u);
  // A colour reset comes before a line break.
  EXPECT_NE(s.find("\x1b[0m\n"), std::string::npos);
}

}  // namespace
