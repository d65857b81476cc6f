// Storage of the globals shared across the product code.
#include "console/machine.h"
#include "console/shared.h"

REGS regs, inregs, outregs;
SREGS segregs;

void ClearRegs(REGS &r) {
  r.x.ax = 0;
  r.x.bx = 0;
  r.x.cx = 0;
  r.x.dx = 0;
  r.x.si = 0;
  r.x.di = 0;
  r.x.cflag = 0;
  r.x.flags = 0;
}

void ClearRegs(CALLREGS &c) {
  c.ax = 0;
  c.bx = 0;
  c.cx = 0;
  c.dx = 0;
  c.si = 0;
  c.di = 0;
  c.bp = 0;
  c.ds = codeseg();
  c.es = codeseg();
  c.flags = 0;
}

word version;
byte major, minor;
