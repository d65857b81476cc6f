#include "console/access.h"
#include "pages/common/questions.h"
#include "pages/network/network.h"

byte NetworkIChk() {
  CALLREGS c;
  Ask(qNetInt, c);
  return (c.ax >> 8) != 0;
}
