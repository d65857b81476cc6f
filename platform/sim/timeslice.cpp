#include "platform/sim/timeslice.h"

namespace sim {

void TimeSlice::install(Machine &m) {
  m.add_service(0x2F, [this](Machine &mm, Regs &r) {
    if (r.ax == 0x1680) {
      ++calls;
      last_us = mm.now_us();
    }
    return false;
  });
}

// Installed last, so asked first at INT 2Fh.
SIM_DEVICE(TimeSlice, 10000);

} // namespace sim
