#include "console/access.h"
#include "console/screen.h"
#include "pages/common/questions.h"
#include "pages/network/network.h"

word TenNetIChk() {
  CALLREGS c;
  Ask(q10Net, c);
  return (byte)c.ax ? c.bx : 0;
}

namespace {

// Component bit -> name, in the order they are printed.
struct COMPONENT {
  byte Bit;
  const char *Name;
};
const COMPONENT Components[5] = {{0x40, "Server"},
                                 {0x04, "Messenger"},
                                 {0x80, "Receiver"},
                                 {0x08, "Redirector"},
                                 {0x02, "Lanpup"}};

} // namespace

void TenNetAnalyse(word NetCompo) {
  for (const COMPONENT &c : Components)
    if (NetCompo & c.Bit)
      cprintf("%s", c.Name);
}
