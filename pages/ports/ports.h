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

  // The Ports page: serial ports, then (after Page Down) the parallel
  // ports and the game port.
  static void GetPortInfo();
  static void GetCOMPortInfo();
  static void GetLPTPortInfo();
  static void GetGameIOInfo();

  // The IRQ page: vectors 00h-0Fh with address, owner and description.
  static void GetIRQInfo();
  // The line of vector IRQ (0-15) at row `row`, or nothing for a vector
  // whose segment or offset is 0.
  static void DispIntVector(word IRQ);
};

#endif
