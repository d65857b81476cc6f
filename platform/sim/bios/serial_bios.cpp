// The serial BIOS (INT 14h), status call AH=03h: DX is the port number
// from 0; the base address comes from the BIOS data area (0040h:2*DX).
// AH = the line status (base+5), AL = the modem status (base+6), read
// from the ports, so that the read clears the modem status deltas. For a
// port number above 3 or a base address of 0 the call comes back with
// the registers unchanged. The other functions (initialise, send,
// receive) are not modelled: they pass on.
//
// No profile table: the ports are the [serial] chips and [bios] com.
#include "platform/sim/core/device.h"

namespace sim {
namespace {

class SerialBios : public Device {
public:
  void install(Machine &m) override {
    m.add_service(0x14, [](Machine &mm, Regs &r) {
      if (r.ah() != 0x03)
        return false;
      if (r.dx > 3)
        return true;
      const uint16_t base = mm.rd16(0x40, uint16_t(r.dx * 2));
      if (base == 0)
        return true;
      r.set_ah(mm.in(uint16_t(base + 5)));
      r.set_al(mm.in(uint16_t(base + 6)));
      return true;
    });
  }
};

} // namespace

SIM_DEVICE(SerialBios);

} // namespace sim
