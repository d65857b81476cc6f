#include "console/access.h"
#include "pages/common/questions.h"
#include "pages/network/network.h"

byte EasyNetIChk() {
  CALLREGS c;
  Ask(qEasyNet, c);
  return (byte)c.ax != 0;
}
