#include "console/access.h"
#include "pages/common/questions.h"
#include "pages/network/network.h"

byte ConManIChk() {
  CALLREGS c;
  Ask(qConMan, c);
  return c.bx != 0xFFFF;
}
