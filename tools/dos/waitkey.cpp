// Waits for one keystroke (INT 16h AH=00h) and prints nothing: keeps the
// screen a program left behind unchanged until the caller is done with it.
#include "console/access.h"

int main() {
  CALLREGS c = {};
  c.ds = codeseg();
  c.es = codeseg();
  intcall(0x16, &c);
  return 0;
}
