// Hardware page: BIOS dates, bus, machine model and the mouse driver.
#ifndef KORVANE_PAGES_HARDWARE_H
#define KORVANE_PAGES_HARDWARE_H

#include "console/types.h"

class KorvaneHWare {
public:
  static void GetHardwareInfo();
};

#endif
