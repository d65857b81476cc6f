#include "console/keyboard.h"
#include "console/machine.h"
#include "pages/network/network.h"

word NetwareIChk() {
  REGS r;
  SREGS s;
  ClearRegs(r);
  r.x.ax = 0x7A00;
  s.es = s.ds = codeseg();
  int86x(0x2F, &r, &r, &s);
  if (r.h.al == 0)
    return 0;
  // The minor byte follows within ES: after ES:FFFFh comes ES:0000h.
  return cbw(peekb(s.es, (word)(r.x.bx + 1)), peekb(s.es, r.x.bx));
}
