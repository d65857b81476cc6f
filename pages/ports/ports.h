// Ports and IRQ pages: serial ports, parallel ports, game port and the
// interrupt vector table; the BIOS equipment word that the Memory page
// reads too.
#ifndef KORVANE_PAGES_PORTS_H
#define KORVANE_PAGES_PORTS_H

#include "console/types.h"

class KorvanePorts {
public:
  // INT 11h: the BIOS equipment word.
  static word BIOSEquipW();
};

#endif
