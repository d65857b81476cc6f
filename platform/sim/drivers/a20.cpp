// The A20 handler query of HIMEM.SYS 2.77 and later: INT 2Fh AX=4308h
// answers AL = 43h, BL = the A20 handler number (the /MACHINE: value) and
// BH = the AT A20 switch time (0 medium, 1 fast, 2 slow). Without it the
// call comes back unchanged (AL = 08h).
//
// Profile table [a20] (present when the table has any key):
//   installed  false: the query is not answered
//   handler    BL, the handler number (default 1, the IBM AT)
//   speed      BH, the switch time (default 0; any byte is passed on)
#include "platform/sim/core/device.h"

namespace sim {
namespace {

class A20Handler : public Device {
public:
  const char *section() const override { return "a20"; }

  void configure(Table &t) override {
    present_ = t.flag("installed", !t.keys().empty());
    handler_ = t.u8("handler", handler_);
    speed_ = t.u8("speed", speed_);
  }

  void install(Machine &m) override {
    if (!present_)
      return;
    m.add_service(0x2F, [this](Machine &, Regs &r) {
      if (r.ax != 0x4308)
        return false;
      r.set_al(0x43);
      r.set_bl(handler_);
      r.set_bh(speed_);
      return true;
    });
  }

private:
  bool present_ = false;
  uint8_t handler_ = 1, speed_ = 0;
};

} // namespace

SIM_DEVICE(A20Handler);

} // namespace sim
