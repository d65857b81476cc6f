#include "pages/common/uart_probe.h"

#include "console/access.h"

const char *const UARTNames[5] = {"none", "8250", "16450", "16550", "16550A"};

// A test value written to the scratch register must read back. Between
// the write and the read the line control register is read: a chip that
// answers puts that register on the data lines, so an 8250, which has no
// scratch register, cannot pass by the written byte still standing on the
// lines of an ISA bus. When that read gives FFh (a floating bus) or each
// test value back (lines that keep the written byte), no chip answers.
// The scratch register gets its value back whenever the test changed it;
// a chip without a working scratch register gets no FIFO write, so a port
// that reads FFh everywhere sees nothing but the first test value.
//
// The FIFO test runs with interrupts masked, so that no driver's handler
// runs while the FIFO is switched on. Its read of the interrupt
// identification takes a pending transmitter-empty interrupt away from
// the port's driver; the interrupt enable register, written with its own
// value, has the chip raise that interrupt again.
byte UARTType(word base, byte &scratch) {
  const word scr = (word)(base + 7), fcr = (word)(base + 2);
  const byte before = scratch = inportb(scr);
  byte test = 0x5A, got, line, echo = 1;
  for (;;) {
    outportb(scr, test);
    line = inportb((word)(base + 3));
    echo &= line == test;
    got = inportb(scr);
    if (got != test || test == 0xA5)
      break;
    test = 0xA5;
  }
  if (got != before)
    outportb(scr, before);
  if (got != test)
    return line != 0xFF;
  if (echo)
    return 0;
  disable();
  outportb(fcr, 0x01);
  const byte iir = inportb(fcr);
  outportb(fcr, 0x00);
  if ((iir & 0x0F) == 0x02)
    outportb((word)(base + 1), inportb((word)(base + 1)));
  enable();
  if ((iir & 0xC0) == 0xC0)
    return 4;
  return (iir & 0x80) ? 3 : 2;
}

word ReadDivisorLatch(word base, byte &lcr) {
  const word at = (word)(base + 3);
  disable();
  const byte line = lcr = inportb(at);
  if (!(line & 0x80))
    outportb(at, (byte)(line | 0x80));
  const byte hi = inportb((word)(base + 1));
  const word latch = (word)(inportb(base) | (word)hi << 8);
  if (!(line & 0x80))
    outportb(at, line);
  enable();
  return latch;
}
