// KCAPTURE: writes a machine profile of the machine it runs on to standard
// output (KCAPTURE > MYPC.TOM), for korvane-sim --profile MYPC.TOM.
#include "capture/capture.h"

namespace {

CAPTURE capture;

void ToStdout(const char *s, word n, void *) {
  CALLREGS r;
  ClearRegs(r);
  r.ax = 0x4000;
  r.bx = 1;
  r.cx = n;
  r.dx = bufoff((void *)s, n);
  intcall(0x21, &r);
}

} // namespace

int main() {
  AskMachine(capture);
  WriteProfile(capture, ToStdout, 0);
  return 0;
}
