#include "console/doswrite.h"

#include "console/access.h"

bool DosWrite(word h, const char *s, word n) {
  CALLREGS r;
  ClearRegs(r);
  r.ax = 0x4000;
  r.bx = h;
  r.cx = n;
  r.dx = bufoff((void *)s, n);
  intcall(0x21, &r);
  return !(r.flags & 1) && r.ax == n;
}
