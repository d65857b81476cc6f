#include "console/machine.h"
#include "pages/network/network.h"

byte NetworkIChk() {
  REGS r;
  ClearRegs(r);
  r.h.ah = 0x00;
  int86(0x2A, &r, &r);
  return r.h.ah != 0;
}
