// Serial port chips: UARTs of the 8250 family at their base addresses.
#ifndef KORVANE_SIM_UART_H
#define KORVANE_SIM_UART_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/device.h"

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
  enum class Kind { U8250, U16450, U16550, U16550A };
  struct Uart {
    std::string name; // the profile table's name
    uint16_t base = 0;
    KeyPlace where; // of base, for clashes with other devices' ports
    Kind kind = Kind::U16550A;
    UartRegs r;
  };

  const char *section() const override { return "serial"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  // The UART at base, or nullptr.
  Uart *at(uint16_t base);
  std::vector<Uart> &uarts() { return uarts_; }

private:
  uint8_t read(Uart &u, unsigned reg);
  void write(Uart &u, unsigned reg, uint8_t v);
  std::vector<Uart> uarts_;
};

} // namespace sim

#endif
