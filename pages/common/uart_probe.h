// The serial ports as the Ports page and the machine capture probe them:
// how many the BIOS equipment word counts, the chip at each, its name, and
// the divisor latch.
#ifndef KORVANE_PAGES_COMMON_UART_PROBE_H
#define KORVANE_PAGES_COMMON_UART_PROBE_H

#include "console/types.h"

// The serial ports (bits 9-11) and the parallel ports (bits 14-15) of the
// BIOS equipment word (INT 11h).
inline word SerialPorts(word equipment) { return (equipment >> 9) & 7; }
inline word ParallelPorts(word equipment) { return equipment >> 14; }

// The chip at a serial port's base address, told apart by the scratch
// register and the FIFO: 1 8250, 2 16450, 3 16550, 4 16550A, or 0 when
// no chip answers there. Every register is left as found but the FIFO
// control register (00h). scratch receives the scratch register as the
// probe first reads it.
byte UARTType(word base, byte &scratch);

// The chips' names by UARTType, as a machine profile gives them ("none"
// for 0).
extern const char *const UARTNames[5];

// The divisor latch of the UART at base, read with DLAB set only for the
// read; the line control register (lcr receives it) is written only when
// DLAB had to be switched. Interrupts stay masked meanwhile: a driver's
// handler would read the latch at offset 0 for its received byte and never
// clear its interrupt.
word ReadDivisorLatch(word base, byte &lcr);

#endif
