#include "console/machine.h"
#include "pages/network/network.h"

byte EasyNetIChk() {
  REGS r;
  ClearRegs(r);
  r.x.ax = 0x8000;
  int86(0x2F, &r, &r);
  return r.h.al != 0;
}
