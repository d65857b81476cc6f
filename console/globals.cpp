// Storage of the globals shared across the product code.
#include "console/access.h"
#include "console/shared.h"

REGS regs, inregs, outregs;
SREGS segregs;

void ClearRegs(CALLREGS &c) { ClearRegs(c, codeseg()); }

word int86x(byte n, const REGS *in, REGS *out, SREGS *seg) {
  CALLREGS c;
  c.ax = in->x.ax;
  c.bx = in->x.bx;
  c.cx = in->x.cx;
  c.dx = in->x.dx;
  c.si = in->x.si;
  c.di = in->x.di;
  c.bp = 0;
  c.ds = seg->ds;
  c.es = seg->es;
  intcall(n, &c);
  out->x.ax = c.ax;
  out->x.bx = c.bx;
  out->x.cx = c.cx;
  out->x.dx = c.dx;
  out->x.si = c.si;
  out->x.di = c.di;
  out->x.cflag = (word)(c.flags & 1);
  out->x.flags = c.flags;
  seg->es = c.es;
  seg->ds = c.ds;
  return c.ax;
}

word int86(byte n, const REGS *in, REGS *out) {
  SREGS s;
  s.ds = s.es = codeseg();
  return int86x(n, in, out, &s);
}

word version;
byte major, minor;
