#include "input/mouse.h"

#include "platform/dos.h"
#include "platform/dpmi.h"

namespace {

constexpr uint8_t MOUSE_INTERRUPT = 0x33;

// One driver call through DPMI 0300h; registers not named stay zero.
RealModeRegs CallDriver(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  RealModeRegs block{};
  block.eax = function;
  block.ecx = cx;
  block.edx = dx;
  DpmiRegs r;
  r.ax = DPMI_SIMULATE_INTERRUPT;
  r.bx = MOUSE_INTERRUPT;  // BH = 0: no reset of the interrupt controller
  r.cx = 0;                // no stack words to copy
  r.block = &block;
  Int31(r);
  return block;
}

// Position 250, 250, ranges 0-618 and 0-463, 8 mickeys per 8 pixels.
void SetUp() {
  CallDriver(0x0004, MOUSE_START, MOUSE_START);
  CallDriver(0x0007, 0, MOUSE_MAX_X);
  CallDriver(0x0008, 0, MOUSE_MAX_Y);
  CallDriver(0x000F, 8, 8);
}

// One button through the click table: a click on the poll that first sees it down.
void Track(bool down, int32_t& click, int32_t& held) {
  click = down && held == 0 ? 1 : 0;
  held = down ? 1 : 0;
}

}  // namespace

int MouseInit(CMouse& mouse) {
  if (uint16_t(CallDriver(0x0000).eax) == 0) {
    WriteStdout(" * Mouse not found... fatal error!\n");
    return 0;
  }
  SetUp();
  mouse.x = 150;
  mouse.y = 150;
  mouse.leftClick = 0;
  mouse.leftHeld = 0;
  mouse.rightClick = 0;
  mouse.rightHeld = 0;
  return 1;
}

void MouseReset(CMouse& mouse) {
  CallDriver(0x0000);
  SetUp();
  mouse.x = 150;
  mouse.y = 150;
  mouse.leftClick = 0;
  mouse.rightClick = 0;
}

void MousePoll(CMouse& mouse) {
  RealModeRegs r = CallDriver(0x0003);
  mouse.x = uint16_t(r.ecx);
  mouse.y = uint16_t(r.edx);
  uint16_t buttons = uint16_t(r.ebx);
  Track((buttons & 1) != 0, mouse.leftClick, mouse.leftHeld);
  Track((buttons & 2) != 0, mouse.rightClick, mouse.rightHeld);
}

void MouseClose(CMouse& mouse) {
  (void)mouse;
  CallDriver(0x0000);
}
