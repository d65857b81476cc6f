#include "console/access.h"
#include "console/keyboard.h"
#include "pages/common/questions.h"
#include "pages/network/network.h"

// An IPX driver that knows its version points ES:BX at it; an older one
// leaves BX as it went in. BX goes in as 0000h, and when it comes back so,
// the call is made again with FFFFh: a driver that sets BX gives 0000h
// again, an older one leaves FFFFh and has no version to show.
word NetwareIChk() {
  CALLREGS c;
  Ask(qIPX, c);
  if ((byte)c.ax == 0)
    return 0;
  if (c.bx == 0) {
    c.bx = 0xFFFF;
    AskOn(qIPX, c);
    if (c.bx == 0xFFFF)
      return 0;
  }
  // The minor byte follows within ES: after ES:FFFFh comes ES:0000h.
  return cbw(peekb(c.es, (word)(c.bx + 1)), peekb(c.es, c.bx));
}
