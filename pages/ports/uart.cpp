#include "console/machine.h"
#include "pages/ports/ports.h"

// The scratch register gets its value back whenever the test changed it; a
// chip without a working scratch register gets no FIFO write, so a port
// that reads FFh everywhere sees nothing but the first test value.
byte KorvanePorts::UARTType(word base) {
  const word scr = (word)(base + 7), fcr = (word)(base + 2);
  const byte before = inportb(scr);
  byte test = 0x5A, got;
  for (;;) {
    outportb(scr, test);
    got = inportb(scr);
    if (got != test || test == 0xA5)
      break;
    test = 0xA5;
  }
  if (got != before)
    outportb(scr, before);
  if (got != test)
    return 1;
  outportb(fcr, 0x01);
  const byte iir = inportb(fcr);
  outportb(fcr, 0x00);
  if ((iir & 0xC0) == 0xC0)
    return 4;
  return (iir & 0x80) ? 3 : 2;
}
