#ifndef KORVANE_SIM_TIMESLICE_H
#define KORVANE_SIM_TIMESLICE_H

#include <cstdint>

#include "platform/sim/core/device.h"

namespace sim {

// Records the program's calls of INT 2Fh AX=1680h, with which a program
// that only waits gives the rest of its time slice back to a multitasker
// (Windows, OS/2). Asked before every other service at INT 2Fh, it passes
// each call on: with nobody else answering, AL comes back 80h, as from
// plain DOS.
//
// Profile table [timeslice]:
//   wait_ms  a multitasker that runs others for this long before the call
//            returns (AL = 00h), as Windows with busy neighbours and
//            DOSBox-X's idle call do (default 0: plain DOS)
class TimeSlice : public Device {
public:
  const char *section() const override { return "timeslice"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  uint32_t wait_ms = 0;
  unsigned calls = 0;
  uint64_t last_us = 0; // virtual time of the last call
};

} // namespace sim

#endif
