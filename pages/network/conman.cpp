#include "console/machine.h"
#include "pages/network/network.h"

byte ConManIChk() {
  REGS r;
  ClearRegs(r);
  r.h.ah = 0x6F;
  r.x.bx = 0xFFFF;
  int86(0x14, &r, &r);
  return r.x.bx != 0xFFFF;
}
