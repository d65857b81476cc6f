// Serial port chips: UARTs of the 8250 family at their base addresses.
#ifndef KORVANE_SIM_UART_H
#define KORVANE_SIM_UART_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/core/device.h"

namespace sim {

// The register file of one UART. fcr is what was last written to the
// FIFO control register (write-only on the chip).
struct UartRegs {
  uint8_t rbr = 0x00, ier = 0x00, fcr = 0x00, lcr = 0x03, mcr = 0x00,
          lsr = 0x60, msr = 0x00, scr = 0x00;
  uint16_t divisor = 12;
  bool operator==(const UartRegs &o) const;
};

class Uarts : public Device {
public:
  // None: a port the BIOS lists with no chip behind it (kept only when the
  // bus holds its last byte; otherwise its ports are simply unmapped).
  enum class Kind { U8250, U16450, U16550, U16550A, None };
  // What a resident driver's interrupt handler did at this port.
  struct Serviced {
    unsigned received = 0; // received-data interrupts taken
    unsigned sent = 0;     // transmitter-empty interrupts taken
    unsigned latch = 0;    // reads of offset 0 with DLAB set, for a byte
    unsigned stuck = 0;    // runs that left the condition standing
  };
  struct Uart {
    std::string name; // the profile table's name
    uint16_t base = 0;
    KeyPlace where; // of base, for clashes with other devices' ports
    Kind kind = Kind::U16550A;
    UartRegs r;
    bool bus_holds = false; // a missing register reads the bus's last byte
    bool driver = false;    // a resident driver takes the interrupts
    bool receiving = false; // the line keeps bringing bytes
    bool rx_ready = false;  // a received byte waits (LSR bit 0)
    bool thre = false;      // transmitter-empty interrupt pending
    Serviced serviced;
  };
  // One access of the program to a UART register, with the DLAB bit and
  // whether maskable interrupts were masked at that moment. The log keeps
  // the latest accesses (at least 32768).
  struct Access {
    uint16_t port;
    bool write;
    uint8_t value;
    bool dlab;
    bool masked;
  };

  const char *section() const override { return "serial"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  // The UART at base, or nullptr.
  Uart *at(uint16_t base);
  std::vector<Uart> &uarts() { return uarts_; }
  const std::vector<Access> &accesses() const { return log_; }

private:
  uint8_t read(const Machine &m, Uart &u, unsigned reg);
  void write(Uart &u, unsigned reg, uint8_t v);
  uint8_t pending(const Uart &u) const;
  void service(const Machine &m, Uart &u);
  void record(const Access &a);
  std::vector<Uart> uarts_;
  std::vector<Access> log_;
};

} // namespace sim

#endif
