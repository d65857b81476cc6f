// Hardware page: BIOS dates, bus, machine model and the mouse driver.
#ifndef KORVANE_PAGES_HARDWARE_H
#define KORVANE_PAGES_HARDWARE_H

#include "console/types.h"

class KorvaneHWare {
public:
  // Draws the whole page: the machine section, then the mouse section.
  static void GetHardwareInfo();
  // Placeholder between the two sections; writes nothing.
  static void GetProcessorInfo();
  // The mouse section, from panel row `row` on (1 or 7 lines).
  static void GetMouseInfo();
};

#endif
