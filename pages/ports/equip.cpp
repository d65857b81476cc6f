#include "console/machine.h"
#include "pages/ports/ports.h"

word KorvanePorts::BIOSEquipW() {
  REGS r;
  ClearRegs(r);
  return int86(0x11, &r, &r);
}
