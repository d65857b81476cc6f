#include "platform/sim/drivers/timeslice.h"

namespace sim {

void TimeSlice::configure(Table &t) {
  wait_ms = uint32_t(t.integer("wait_ms", wait_ms, 0, 1000));
}

void TimeSlice::install(Machine &m) {
  m.add_service(0x2F, [this](Machine &mm, Regs &r) {
    if (r.ax != 0x1680)
      return false;
    ++calls;
    last_us = mm.now_us();
    if (!wait_ms)
      return false;
    mm.advance_us(uint64_t(wait_ms) * 1000);
    r.set_al(0);
    return true;
  });
}

// Installed last, so asked first at INT 2Fh.
SIM_DEVICE(TimeSlice);

} // namespace sim
