// The VBE BIOS on INT 10h: its blocks at their standard offsets, setting and
// restoring modes with the host's display, bank switching, and the frames
// the headless host keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "machine/machine.h"
#include "machine/vbe_bios.h"
#include "platform/dos.h"
#include "platform/dpmi.h"
#include "support/headless.h"

namespace {

// A transfer buffer in conventional memory that nothing else uses here.
constexpr uint16_t BUFFER_SEGMENT = 0x8000;

RealModeRegs Vbe(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  RealModeRegs r{};
  r.eax = ax;
  r.ebx = bx;
  r.ecx = cx;
  r.edx = dx;
  r.es = BUFFER_SEGMENT;
  RealModeInterrupt(0x10, r);
  return r;
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return U16(p) | (uint32_t(U16(p + 2)) << 16); }

void WaitRetrace() {
  while (PortIn(0x3DA) & 8) {
  }
  while (!(PortIn(0x3DA) & 8)) {
  }
}

TEST(VbeBios, ControllerAndModeBlocksAtTheirStandardOffsets) {
  HeadlessMachine m;
  uint8_t* buf = RealPtr(BUFFER_SEGMENT, 0, 512);
  std::memcpy(buf, "VBE2", 4);
  ASSERT_EQ(uint16_t(Vbe(0x4F00).eax), 0x004F);
  EXPECT_EQ(std::memcmp(buf, "VESA", 4), 0);
  EXPECT_EQ(U16(buf + 0x04), 0x0200);
  EXPECT_EQ(U16(buf + 0x12), 64);  // 4 MiB in 64 KiB blocks
  uint32_t list = U32(buf + 0x0E);
  const uint8_t* modes = RealPtr(uint16_t(list >> 16), uint16_t(list), 12);
  ASSERT_NE(modes, nullptr);
  std::vector<uint16_t> numbers;
  for (int i = 0; U16(modes + 2 * i) != 0xFFFF; ++i) numbers.push_back(U16(modes + 2 * i));
  EXPECT_EQ(numbers, (std::vector<uint16_t>{0x110, 0x111, 0x112, 0x114, 0x117}));
  uint32_t oem = U32(buf + 0x06);
  EXPECT_STREQ(reinterpret_cast<const char*>(RealPtr(uint16_t(oem >> 16), uint16_t(oem))),
               "Vetra VBE adapter");

  ASSERT_EQ(uint16_t(Vbe(0x4F01, 0, 0x111).eax), 0x004F);
  EXPECT_EQ(U16(buf + 0x00), 0x9B);  // supported, information, colour, graphics, linear
  EXPECT_EQ(buf[0x02], 0x07);
  EXPECT_EQ(U16(buf + 0x04), 64);
  EXPECT_EQ(U16(buf + 0x06), 64);
  EXPECT_EQ(U16(buf + 0x08), 0xA000);
  EXPECT_EQ(U16(buf + 0x10), 1280);
  EXPECT_EQ(U16(buf + 0x12), 640);
  EXPECT_EQ(U16(buf + 0x14), 480);
  EXPECT_EQ(buf[0x19], 16);
  EXPECT_EQ(buf[0x1B], 6);
  EXPECT_EQ((std::vector<int>{buf[0x1F], buf[0x20], buf[0x21], buf[0x22], buf[0x23], buf[0x24]}),
            (std::vector<int>{5, 11, 6, 5, 5, 0}));
  EXPECT_EQ(U32(buf + 0x28), VbeBios::VRAM_PHYSICAL);

  m->Vbe().linearSupported = false;
  Vbe(0x4F01, 0, 0x111);
  EXPECT_EQ(U16(buf + 0x00), 0x1B);
  EXPECT_EQ(U32(buf + 0x28), 0u);
  EXPECT_EQ(uint16_t(Vbe(0x4F01, 0, 0x155).eax), 0x014F);  // no such mode

  m->Vbe().present = false;
  EXPECT_EQ(uint16_t(Vbe(0x4F00).eax), 0x4F00);  // nobody answers
}

TEST(VbeBios, GraphicsModesOpenTheDisplayAndTheTextModeClosesIt) {
  HeadlessMachine m;
  VbeBios& vbe = m->Vbe();
  EXPECT_EQ(uint16_t(Vbe(0x4F03).ebx), 0x0003);
  vbe.Vram()[0] = 0x55;
  ASSERT_EQ(uint16_t(Vbe(0x4F02, 0x4111).eax), 0x004F);
  EXPECT_TRUE(m.host->displayOpen);
  EXPECT_EQ(m.host->displayWidth, 640);
  EXPECT_EQ(m.host->displayHeight, 480);
  EXPECT_EQ(vbe.Vram()[0], 0);  // cleared
  EXPECT_EQ(uint16_t(Vbe(0x4F03).ebx), 0x4111);
  vbe.Vram()[0] = 0x55;
  ASSERT_EQ(uint16_t(Vbe(0x4F02, 0xC114).eax), 0x004F);  // kept memory
  EXPECT_EQ(vbe.Vram()[0], 0x55);
  EXPECT_EQ(m.host->displayWidth, 800);
  ASSERT_EQ(uint16_t(Vbe(0x4F02, 0x0003).eax), 0x004F);
  EXPECT_FALSE(m.host->displayOpen);
  EXPECT_FALSE(vbe.GraphicsMode());
  EXPECT_EQ(uint16_t(Vbe(0x4F03).ebx), 0x0003);

  vbe.linearSupported = false;
  EXPECT_EQ(uint16_t(Vbe(0x4F02, 0x4111).eax), 0x014F);  // no linear buffer to give
  m.host->displayFails = true;
  m.host->displayFailure = "no screen here";
  EXPECT_EQ(uint16_t(Vbe(0x4F02, 0x0111).eax), 0x014F);
  EXPECT_EQ(m.host->out, " \u25A0 Can't open the display: no screen here\n");
  EXPECT_EQ(uint16_t(Vbe(0x4F03).ebx), 0x0003);
}

TEST(VbeBios, WindowsShowTheBankTheyAreSetToAndFoldIntoTheFrame) {
  HeadlessMachine m;
  VbeBios& vbe = m->Vbe();
  ASSERT_EQ(uint16_t(Vbe(0x4F02, 0x0111).eax), 0x004F);
  uint8_t* window = RealPtr(0xA000, 0, 65536);
  window[0] = 0x11;
  ASSERT_EQ(uint16_t(Vbe(0x4F05, 0x0000, 0, 1).eax), 0x004F);
  EXPECT_EQ(window[0], 0);  // bank 1 is still blank
  window[0] = 0x22;
  window[65535] = 0x33;
  EXPECT_EQ(uint16_t(Vbe(0x4F05, 0x0100).edx), 1);  // position read back
  DisplayFrame f = vbe.Frame();
  ASSERT_NE(f.pixels, nullptr);
  EXPECT_EQ(f.pitch, 1280);
  EXPECT_EQ(f.pixels[0], 0x11);
  EXPECT_EQ(f.pixels[65536], 0x22);
  EXPECT_EQ(f.pixels[131071], 0x33);
  Vbe(0x4F05, 0x0000, 0, 0);
  EXPECT_EQ(window[0], 0x11);  // bank 0 again
  EXPECT_EQ(uint16_t(Vbe(0x4F05, 0x0001, 0, 0).eax), 0x014F);  // there is no window B
  EXPECT_EQ(uint16_t(Vbe(0x4F05, 0x0000, 0, 64).eax), 0x014F);  // past display memory

  Vbe(0x4F02, 0x4111);
  EXPECT_EQ(uint16_t(Vbe(0x4F05, 0x0000, 0, 1).eax), 0x034F);  // not with the linear buffer
}

// The host learns what to show again from the writes that changed bytes of
// the picture: rows of one area grow one rectangle, bytes already there change
// nothing, a mode set changes it all.
TEST(VbeBios, WritesThatChangeThePictureBecomeAreasForTheHost) {
  HeadlessMachine m;
  VbeBios& vbe = m->Vbe();
  ASSERT_EQ(uint16_t(Vbe(0x4F02, 0x4111).eax), 0x004F);
  DpmiRegs map;
  map.ax = DPMI_MAP_PHYSICAL;
  map.bx = 0xE000;
  map.si = 0x0009;
  map.di = 0x6000;  // 614,400 bytes
  Int31(map);
  ASSERT_FALSE(map.carry);
  uint32_t fb = (uint32_t(map.bx) << 16) | map.cx;
  std::vector<DisplayRect> got;
  vbe.TakeChanges(got);
  ASSERT_EQ(got.size(), 1u);  // the mode set
  EXPECT_EQ(got[0].width * got[0].height, 640 * 480);

  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> writes;  // offset, bytes
    std::vector<int> want;                              // x, y, width, height, ...
  } cases[] = {
      {"rows of one area", {{10 * 1280 + 20, 8}, {11 * 1280 + 20, 8}, {12 * 1280 + 20, 8}}, {10, 10, 4, 3}},
      {"the same bytes again", {{10 * 1280 + 20, 8}}, {}},
      {"two areas", {{0, 2}, {479 * 1280 + 1278, 2}}, {0, 0, 1, 1, 639, 479, 1, 1}},
      {"across rows", {{100 * 1280 + 1200, 200}}, {0, 100, 640, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [offset, bytes] : c.writes) {
      std::vector<uint8_t> data(bytes, 1);
      EXPECT_TRUE(CopyToFlat(fb + offset, data.data(), bytes));
    }
    got.clear();
    vbe.TakeChanges(got);
    std::vector<int> flat;
    for (const DisplayRect& r : got) flat.insert(flat.end(), {r.x, r.y, r.width, r.height});
    EXPECT_EQ(flat, c.want);
  }
}

TEST(HeadlessHost, KeepsTheLatestFramesShownAtRetraces) {
  HeadlessMachine m;
  m.host->keepFrames = 3;
  WaitRetrace();
  EXPECT_EQ(m.host->framesShown, 0u);  // text mode shows no frame
  Vbe(0x4F02, 0x4111);
  for (int i = 1; i <= 5; ++i) {
    m->Vbe().Vram()[0] = uint8_t(i);
    WaitRetrace();
  }
  EXPECT_EQ(m.host->framesShown, 5u);
  ASSERT_EQ(m.host->frames.size(), 3u);
  EXPECT_EQ(m.host->frames.front().bytes[0], 3);
  EXPECT_EQ(m.host->frames.back().bytes[0], 5);
  EXPECT_EQ(m.host->frames.back().retrace, m.host->retraces);
  m->Vbe().Vram()[1280 * 2 + 4] = 0x34;
  m->Vbe().Vram()[1280 * 2 + 5] = 0x12;
  HeadlessHost::Frame now = m.host->CurrentFrame();
  EXPECT_EQ(now.width, 640);
  EXPECT_EQ(now.Pixel16(2, 2), 0x1234);
}

// A wait for the retrace on a host that wakes on input sleeps through
// REST_FRAMES frames once the picture has stood still for REST_AFTER
// retraces, and the retraces slept through come one after another without a
// sleep. A change of the picture, or input taken in since the last retrace
// (while the program drew), keeps the next wait to one frame.
TEST(Machine, AtRestAWaitSleepsThroughFramesUnlessThePictureOrInputMoved) {
  constexpr uint64_t FRAME_US = (1000000 + Machine::RETRACE_HZ - 1) / Machine::RETRACE_HZ;
  struct Case {
    const char* what;
    std::function<void(HeadlessMachine&)> before;
    bool rests;
  } cases[] = {
      {"nothing", [](HeadlessMachine&) {}, true},
      {"a picture change", [](HeadlessMachine& m) { m->Vbe().Written(m->Vbe().Vram() + 640, 2); }, false},
      {"the pointer moved", [](HeadlessMachine& m) { m.host->MoveTo(10, 10); }, false},
      {"a button pressed", [](HeadlessMachine& m) { m.host->Press(0); }, false},
      {"a key", [](HeadlessMachine& m) { m->PushKey('a', 0x1E); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    m.host->wakesOnInput = true;
    Vbe(0x4F02, 0x4111);
    for (uint64_t i = 0; i <= Machine::REST_AFTER; ++i) WaitRetrace();
    c.before(m);
    const uint64_t start = m.host->now;
    const uint64_t wakes = m.host->wakes;
    const uint64_t retraces = m.host->retraces;
    WaitRetrace();
    EXPECT_EQ(m.host->retraces - retraces, 1u);
    if (c.rests) {
      EXPECT_GE(m.host->now - start, (Machine::REST_FRAMES - 1) * FRAME_US);
      EXPECT_LE(m.host->now - start, Machine::REST_FRAMES * FRAME_US);
      // The frames slept through, at once.
      const uint64_t woke = m.host->now;
      for (uint64_t i = 1; i < Machine::REST_FRAMES; ++i) WaitRetrace();
      EXPECT_EQ(m.host->now, woke);
      EXPECT_EQ(m.host->retraces - retraces, Machine::REST_FRAMES);
      EXPECT_EQ(m.host->wakes - wakes, 1u);
    } else {
      EXPECT_LE(m.host->now - start, FRAME_US);
    }
  }
}

}  // namespace
