// The printer BIOS (INT 17h), status call AH=02h: DX is the printer
// number from 0, the answer the status byte in AH (bit 7 not busy, 6
// acknowledge, 5 out of paper, 4 selected, 3 I/O error, 0 time-out).
//
// A printer with a status in the profile answers it. Otherwise the BIOS
// does what the PC BIOS does: for a printer number above 2 or a base
// address of 0 in the BIOS data area (0040h:8+2*DX) it returns at once,
// AH unchanged; else it reads the status port (base+1), keeps bits 3-7
// and flips the acknowledge and error bits (XOR 48h), so a port with
// nothing behind it (FFh) reads B0h. Other functions pass on.
//
// Profile table [printer]:
//   status   up to three status bytes, for LPT1 on (e.g. [0x90]: on-line,
//            not busy; 0x80 off-line; 0xB0 out of paper)
#include "platform/sim/core/device.h"

#include <vector>

namespace sim {
namespace {

class PrinterBios : public Device {
public:
  const char *section() const override { return "printer"; }

  void configure(Table &t) override {
    if (t.has("status")) {
      auto v = t.integers("status", 0, 0xFF);
      if (v.size() > 3)
        t.fail("status", "at most three printers");
      status_.assign(v.begin(), v.end());
    }
  }

  void install(Machine &m) override {
    m.add_service(0x17, [this](Machine &mm, Regs &r) {
      if (r.ah() != 0x02)
        return false;
      if (r.dx < status_.size()) {
        r.set_ah(status_[r.dx]);
        return true;
      }
      if (r.dx > 2)
        return true;
      const uint16_t base = mm.rd16(0x40, uint16_t(8 + r.dx * 2));
      if (base != 0)
        r.set_ah(uint8_t((mm.in(uint16_t(base + 1)) & 0xF8) ^ 0x48));
      return true;
    });
  }

private:
  std::vector<uint8_t> status_;
};

} // namespace

SIM_DEVICE(PrinterBios);

} // namespace sim
