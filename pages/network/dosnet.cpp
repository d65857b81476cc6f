#include "console/machine.h"
#include "pages/network/network.h"

byte DosNetIChk() {
  REGS r;
  ClearRegs(r);
  r.x.ax = 0x4147;
  r.x.dx = 0x0000;
  int86(0x2A, &r, &r);
  return r.x.dx == 0x4147;
}
