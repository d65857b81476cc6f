#include "console/access.h"
#include "pages/common/questions.h"
#include "pages/network/network.h"

byte DosNetIChk() {
  CALLREGS c;
  Ask(qDosNet, c);
  return c.dx == 0x4147;
}
