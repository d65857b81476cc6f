#ifndef KORVANE_SIM_TIMESLICE_H
#define KORVANE_SIM_TIMESLICE_H

#include <cstdint>

#include "platform/sim/device.h"

namespace sim {

// Records the program's calls of INT 2Fh AX=1680h, with which a program
// that only waits gives the rest of its time slice back to a multitasker
// (Windows, OS/2). Asked before every other service at INT 2Fh, it passes
// each call on: with nobody else answering, AL comes back 80h, as from
// plain DOS.
class TimeSlice : public Device {
public:
  void install(Machine &m) override;

  unsigned calls = 0;
  uint64_t last_us = 0; // virtual time of the last call
};

} // namespace sim

#endif
