#ifndef KORVANE_SIM_TIMER_H
#define KORVANE_SIM_TIMER_H

#include <cstdint>

#include "platform/sim/core/device.h"

namespace sim {

// Channel 0 of the interval timer (ports 40h and 43h) and the BIOS tick
// count it drives (0040h:006Ch, ticks since midnight; 0040h:0070h set at
// the turn of the day).
//
// The count falls at 1193182 Hz from `divisor` (65536 as the BIOS sets it
// up, less where a resident program speeds the timer up): by 1 per input
// clock down to 1 in mode 2, by 2 down to 2 in mode 3 (so twice per
// interrupt). An interrupt comes every `divisor` clocks; every
// `bios_every`-th goes on to the BIOS, which counts a tick (a program that
// speeds the timer up 4 times and keeps the tick rate passes every fourth
// on). Command 00h at port 43h latches the count; port 40h then reads it
// low byte first (unlatched: the running count). Each read of port 40h
// costs read_us of virtual time.
class Timer : public Device {
public:
  const char *section() const override { return "timer"; }
  void configure(Table &t) override;
  void install(Machine &m) override;

  // The count at the machine's current time.
  uint16_t count(const Machine &m) const;

  uint32_t divisor = 65536;
  int mode = 3;
  uint32_t bios_every = 1;
  uint32_t read_us = 2;

private:
  void schedule_tick(Machine &m, uint64_t n);
  uint16_t latch_ = 0;
  bool latched_ = false, high_next_ = false;
  uint32_t start_ticks_ = 0;
};

} // namespace sim

#endif
