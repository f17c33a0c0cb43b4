#include "machine/mouse_driver.h"

#include <utility>

void MouseDriver::Interrupt(CpuRegs& regs) {
  switch (regs.ax()) {
    case 0x0000:
      Reset(regs);
      break;
    case 0x0003:
      Read(regs);
      break;
    case 0x0004:
      SetPosition(int16_t(regs.cx()), int16_t(regs.dx()));
      break;
    case 0x0007:
    case 0x0008: {
      int lo = int16_t(regs.cx());
      int hi = int16_t(regs.dx());
      if (lo > hi) std::swap(lo, hi);  // drivers accept the bounds either way round
      if (regs.ax() == 0x0007) {
        minX = lo;
        maxX = hi;
      } else {
        minY = lo;
        maxY = hi;
      }
      break;
    }
    case 0x000F:
      // Kept for callers that read it back; positions stay one unit per
      // screen pixel of the host's pointer.
      mickeysX = regs.cx();
      mickeysY = regs.dx();
      break;
    default:
      break;
  }
}

void MouseDriver::Reset(CpuRegs& regs) {
  host.Pump();
  if (!host.HasPointer()) {
    regs.SetAx(0);
    regs.SetBx(0);
    return;
  }
  ++resets;
  minX = 0;
  maxX = SCREEN_WIDTH - 1;
  minY = 0;
  maxY = SCREEN_HEIGHT - 1;
  mickeysX = 8;
  mickeysY = 16;
  // Presses from before the reset are forgotten; the buttons start as they are.
  changes.clear();
  host.TakeButtonChanges(changes);
  changes.clear();
  int now = host.Pointer().buttons;
  for (int i = 0; i < BUTTONS; ++i) buttons[size_t(i)] = Button{(now >> i & 1) != 0, 0, {}};
  regs.SetAx(0xFFFF);
  regs.SetBx(2);
}

void MouseDriver::Queue(Button& b, bool down) {
  bool last = b.queued > 0 ? b.next[size_t(b.queued - 1)] : b.reported;
  if (down == last) return;
  if (b.queued < 2) {
    b.next[size_t(b.queued++)] = down;
    return;
  }
  // Queue full (a press and a release waiting): a third change means a whole
  // press-release pair more; it counts as the same click, and the button's
  // last state is what stays queued.
  b.next[0] = down;
  b.queued = 1;
}

void MouseDriver::TakeChanges() {
  changes.clear();
  host.TakeButtonChanges(changes);
  for (const ButtonChange& c : changes) {
    if (c.button < BUTTONS) Queue(buttons[c.button], c.down);
  }
}

void MouseDriver::Read(CpuRegs& regs) {
  host.Pump();
  if (!host.HasPointer()) {
    regs.SetBx(0);
    regs.SetCx(0);
    regs.SetDx(0);
    return;
  }
  TakeChanges();
  PointerState p = host.Pointer();
  int bx = 0;
  for (int i = 0; i < BUTTONS; ++i) {
    Button& b = buttons[size_t(i)];
    bool now = (p.buttons >> i & 1) != 0;
    // A host that reports no changes, or missed one, is followed by state.
    if (b.queued == 0 && now != b.reported) Queue(b, now);
    if (b.queued > 0) {
      b.reported = b.next[0];
      b.next[0] = b.next[1];
      --b.queued;
    }
    if (b.reported) bx |= 1 << i;
  }
  regs.SetBx(uint16_t(bx));
  regs.SetCx(uint16_t(Clamp(p.x, minX, maxX)));
  regs.SetDx(uint16_t(Clamp(p.y, minY, maxY)));
}

void MouseDriver::SetPosition(int x, int y) {
  host.WarpPointer(Clamp(x, minX, maxX), Clamp(y, minY, maxY));
}
