#include "console/access.h"
#include "pages/common/questions.h"
#include "pages/ports/ports.h"

word KorvanePorts::BIOSEquipW() {
  CALLREGS c;
  Ask(qEquipment, c);
  return c.ax;
}
