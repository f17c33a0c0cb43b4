// The display mode against adapters of every kind: the failures with their
// messages, windowed and odd layouts showing the same frame as the linear
// buffer, and the start-up mode coming back.
#include <functional>

#include "platform/dpmi.h"
#include "video_fixture.h"

namespace {

// Asks the BIOS itself through real-mode interrupt 0x10, VBE function 0x4F03, which returns the
// current mode in BX. The tests set this beside the adapter model's own record of the mode.
uint16_t CurrentModeByBios() {
  RealModeRegs r{};
  r.eax = 0x4F03;
  RealModeInterrupt(0x10, r);
  return uint16_t(r.ebx);
}

// Every caller relies on mode 0x111 being in the adapter's list, since the found pointer is
// dereferenced directly.
VbeMode& Mode111(HeadlessMachine& m) { return *m->Vbe().FindMode(0x111); }

// Each case breaks one thing on a fresh machine, and the printed text must match exactly. The "no
// window" case prints two messages: the display's failure, then the mode failure.
TEST(Vesa, EachFailureOfInitPrintsItsMessageAndLeavesTheStartUpModeInForce) {
  struct Case {
    const char* name;
    std::function<void(HeadlessMachine&)> setup;
    std::string message;
  } cases[] = {
      {"no VBE BIOS", [](HeadlessMachine& m) { m->Vbe().present = false; },
       " \u25A0 Can't find VESA driver. Please install VESA 1.2 or later.\n"},
      {"VBE 1.1", [](HeadlessMachine& m) { m->Vbe().version = 0x0101; },
       " \u25A0 VESA driver too old. Please install VESA 1.2 or later.\n"},
      {"0x111 missing",
       [](HeadlessMachine& m) { std::erase_if(m->Vbe().modes, [](auto& v) { return v.number == 0x111; }); },
       " \u25A0 Mode VESA 0x0111 not avaiable.\n"},
      {"0x111 not supported", [](HeadlessMachine& m) { Mode111(m).attributes &= ~0x01; },
       " \u25A0 Mode VESA 0x0111 not avaiable.\n"},
      {"0x111 text only", [](HeadlessMachine& m) { Mode111(m).attributes &= ~0x10; },
       " \u25A0 Mode VESA 0x0111 not avaiable.\n"},
      {"memory model 0", [](HeadlessMachine& m) { Mode111(m).memoryModel = 0; },
       " \u25A0 Mode VESA 0x0111 not avaiable.\n"},
      {"memory model 1", [](HeadlessMachine& m) { Mode111(m).memoryModel = 1; },
       " \u25A0 Mode VESA 0x0111 not avaiable.\n"},
      {"mapping refused", [](HeadlessMachine& m) { m->SetRefuseMappings(true); },
       " \u25A0 DPMI critical error! Can't get physical address mapping.\n"},
      {"low memory taken",
       [](HeadlessMachine& m) {
         // Takes the whole largest free block of DOS memory, its size in paragraphs in BX, so that
         // Init's own low-memory request cannot be met.
         DpmiRegs r;
         r.ax = DPMI_ALLOC_DOS_MEMORY;
         r.bx = uint16_t(m->LargestFreeParagraphs());
         Int31(r);
       },
       " \u25A0 Vesa init error: Can't allocate low memory!\n"},
      {"no window", [](HeadlessMachine& m) { m.host->displayFails = true; },
       " \u25A0 Can't open the display: no display\n"
       " \u25A0 VESA error. Can't set supported video mode.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessMachine m;
    c.setup(m);
    // Measured after the setup, so the block taken by the "low memory taken" case already counts
    // as gone; only what Init itself took must come back.
    uint32_t freeBefore = m->LargestFreeParagraphs();
    CVideo video;
    EXPECT_EQ(video.Init(), 0);
    EXPECT_EQ(m.host->out, c.message);
    EXPECT_EQ(video.initialised, 0u);
    EXPECT_EQ(m->Vbe().CurrentMode(), 0x03);
    // The 0x4F03 call is asked only when a VBE BIOS is present to answer it.
    if (m->Vbe().present) {
      EXPECT_EQ(CurrentModeByBios(), 0x03);
    }
    EXPECT_FALSE(m.host->displayOpen);
    EXPECT_EQ(m->Bus().MappingCount(), 0u);
    EXPECT_EQ(m->LargestFreeParagraphs(), freeBefore);  // the low block went back
    // A failed Init leaves the list closed, so adding returns 0 even with a null image.
    EXPECT_EQ(video.AddSprite(nullptr, {0, 0}, 0, SPRITE_VISIBLE), 0);
    video.Update();  // does nothing
  }
}

// Only nothrow array allocations fail while the FailAllocations object lives. Whatever Init had
// opened or mapped before the screen buffer was asked for must be undone again.
TEST(Vesa, NoMemoryForTheScreenBufferClosesTheDisplayAgain) {
  HeadlessMachine m;
  CVideo video;
  {
    FailAllocations fail;
    EXPECT_EQ(video.Init(), 0);
  }
  EXPECT_EQ(m.host->out, " \u25A0 Critical error: No memory for screen buffer.\n");
  EXPECT_EQ(video.initialised, 0u);
  EXPECT_EQ(CurrentModeByBios(), 0x03);
  EXPECT_FALSE(m.host->displayOpen);
  EXPECT_EQ(m->Bus().MappingCount(), 0u);
  EXPECT_EQ(video.Init(), 1);  // and all is well once memory is there
}

// Every adapter that can show mode 0x111 shows the same scene the same way.
TEST(Vesa, OldAndOddAdaptersShowTheSameFrameAsALinearBuffer) {
  // The first frame goes through every bank; the next, a moved pointer,
  // through the banks of the pointer's rows alone.
  uint64_t firstFrameMoves = 0;
  // Draws the scene once and records the adapter's cumulative window-move count after that first
  // frame. It then moves the pointer and draws again, so later moves minus firstFrameMoves are the
  // second frame's moves.
  auto show = [&firstFrameMoves](HeadlessMachine& m, CVideo& video) {
    Scene scene;
    EXPECT_EQ(video.Init(), 1);
    scene.AddTo(video);
    video.Update();
    firstFrameMoves = m->Vbe().WindowMoves();
    video.MoveSprite(scene.pointerHandle, {600, 400});
    video.Update();
    return m.host->CurrentFrame().bytes;
  };
  std::vector<uint8_t> reference;
  {
    HeadlessMachine m;
    CVideo video;
    reference = show(m, video);
    // 0x4111 is mode 0x111 with bit 14 set, the VBE request for the linear frame buffer.
    EXPECT_EQ(m->Vbe().LastSetModeRequest(), 0x4111);
    EXPECT_TRUE(m->Vbe().LinearInUse());
    EXPECT_EQ(m->Vbe().WindowMoves(), 0u);
  }
  // 640 x 480 pixels at 16 bits, 2 bytes each.
  ASSERT_EQ(reference.size(), 640u * 480 * 2);

  struct Case {
    const char* name;
    std::function<void(VbeBios&)> setup;
    uint16_t request;
    // With 64 KiB windows, a 614,400-byte frame spans 614,400 / 65,536 = 9.375 windows, so 10
    // moves. 32 KiB windows give 18.75, so 19. 2,048-byte lines make 983,040 bytes, exactly 15.
    uint64_t windowMovesPerFrame;
    int pixelsPerLine;
  } cases[] = {
      {"VBE 1.2", [](VbeBios& b) { b.version = 0x0102; }, 0x4111, 0, 640},
      {"no linear buffer", [](VbeBios& b) { b.linearSupported = false; }, 0x0111, 10, 640},
      {"window B only",
       [](VbeBios& b) {
         b.linearSupported = false;
         // Window A is absent; 0x07 marks window B as present, readable and writable, at segment
         // 0xA000.
         b.windows.aAttributes = 0;
         b.windows.bAttributes = 0x07;
         b.windows.bSegment = 0xA000;
       },
       0x0111, 10, 640},
      {"write-only window B",
       [](VbeBios& b) {
         b.linearSupported = false;
         b.windows.aAttributes = 0x00;
         // 0x05 leaves out the readable bit, so the frame must come out right through writes
         // alone.
         b.windows.bAttributes = 0x05;
         b.windows.bSegment = 0xA000;
       },
       0x0111, 10, 640},
      {"4 KiB granularity",
       [](VbeBios& b) {
         b.linearSupported = false;
         // Finer granularity changes where a window may start, not its 64 KiB size, so the first
         // frame still takes 10 moves.
         b.windows.granularityKb = 4;
       },
       0x0111, 10, 640},
      {"32 KiB windows",
       [](VbeBios& b) {
         b.linearSupported = false;
         b.windows.sizeKb = 32;
         b.windows.granularityKb = 32;
       },
       0x0111, 19, 640},
      {"2,048 bytes a line", [](VbeBios& b) { b.FindMode(0x111)->bytesPerLine = 2048; }, 0x4111, 0,
       1024},
      {"2,048 bytes a line, windowed",
       [](VbeBios& b) {
         // A 2,048-byte pitch gives 1,024 pixels a line, of which 640 are shown.
         b.FindMode(0x111)->bytesPerLine = 2048;
         b.linearSupported = false;
       },
       0x0111, 15, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessMachine m;
    c.setup(m->Vbe());
    CVideo video;
    std::vector<uint8_t> frame = show(m, video);
    EXPECT_EQ(m->Vbe().LastSetModeRequest(), c.request);
    EXPECT_EQ(firstFrameMoves, c.windowMovesPerFrame);
    // The pointer's old rows 203 to 219 and new rows 400 to 416 each lie in at most two banks.
    // With 1,280-byte lines and 64 KiB windows these are banks 3 and 4, then 7 and 8, hence the
    // bound of 4.
    EXPECT_LE(m->Vbe().WindowMoves() - firstFrameMoves, c.windowMovesPerFrame > 0 ? 4u : 0u);
    EXPECT_EQ(video.modeInfo.pixelsPerLine, c.pixelsPerLine);
    // The dirty bounds cover the whole pitch, not only the 640 visible columns.
    EXPECT_EQ(video.dirty.bounds, (Rect{0, 0, c.pixelsPerLine - 1, 479}));
    // The limit is half the buffer's pixels: 480 x 320 = 153,600 for a 640-pixel line.
    EXPECT_EQ(video.dirty.areaLimit, 480 * (c.pixelsPerLine / 2));
    // The frame the host shows must equal the linear reference byte for byte, whatever the pitch
    // or banking.
    EXPECT_TRUE(frame == reference);
    EXPECT_EQ(m.host->out, "");
  }
}

TEST(Vesa, InitTwiceChangesNothingAndCloseBringsTheStartUpModeBack) {
  HeadlessMachine m;
  CVideo video;
  ASSERT_EQ(video.Init(), 1);
  EXPECT_EQ(video.modeInfo.mode, 0x111);
  EXPECT_EQ(video.modeInfo.width, 640);
  EXPECT_EQ(video.modeInfo.height, 480);
  EXPECT_EQ(video.modeInfo.bitsPerPixel, 16);
  // 614,400 = 640 x 480 x 2 bytes.
  EXPECT_EQ(video.modeInfo.screenSize, 614400);
  EXPECT_EQ(video.dirty.areaLimit, 153600);
  EXPECT_EQ(CurrentModeByBios(), 0x4111);
  EXPECT_TRUE(m.host->displayOpen);
  uint16_t* screen = video.GetScreen();
  COwnedImage img(4, 4);
  video.AddSprite(img.Get(), {0, 0}, 0, 0);
  // A second Init on an open display keeps the same screen buffer and the sprite list.
  EXPECT_EQ(video.Init(), 1);
  EXPECT_EQ(video.GetScreen(), screen);
  EXPECT_EQ(video.spriteCount, 1);
  uint32_t freeWhileOpen = m->LargestFreeParagraphs();

  video.Close();
  EXPECT_EQ(CurrentModeByBios(), 0x0003);
  EXPECT_FALSE(m.host->displayOpen);
  EXPECT_EQ(m->Bus().MappingCount(), 0u);
  // Close frees the low-memory block, which grows the largest free block by 129 paragraphs, 2,064
  // bytes.
  EXPECT_EQ(m->LargestFreeParagraphs(), freeWhileOpen + 129);
  EXPECT_EQ(m.host->out, "");
}

TEST(Vesa, TheStartUpTextModeIsNotAModeTheLayerSets) {
  HeadlessMachine m;
  ASSERT_EQ(VesaInit(), 1);
  ModeInfo info;
  // The text mode 0x03 that Close restores is refused when asked for directly, with the usual
  // message.
  EXPECT_EQ(VesaSetMode(0x03, 1, info), 0);
  EXPECT_EQ(m.host->out, " \u25A0 Mode VESA 0x0003 not avaiable.\n");
  EXPECT_EQ(VesaSetMode(0x111, 1, info), 1);
  m.host->out.clear();
  EXPECT_EQ(VesaSetMode(0x155, 1, info), 0);  // a mode of the layer in force: no message
  EXPECT_EQ(m.host->out, "");
  EXPECT_EQ(VesaSetMode(0x114, 0, info), 1);  // another mode replaces it
  EXPECT_EQ(info.width, 800);
  // Besides bit 14, bit 15 is set here; by the VBE standard it asks the BIOS to leave display
  // memory uncleared. This call passed 0 as its second argument.
  EXPECT_EQ(m->Vbe().LastSetModeRequest(), 0xC114);
  // Setting 0x114 over 0x111 gives back the earlier physical mapping, leaving one.
  EXPECT_EQ(m->Bus().MappingCount(), 1u);  // the first mapping was given back
  VesaClose();
  // VesaClose brings back 0x0003 although that mode was never set through VesaSetMode.
  EXPECT_EQ(CurrentModeByBios(), 0x0003);
  EXPECT_EQ(m->Bus().MappingCount(), 0u);
}

}  // namespace
