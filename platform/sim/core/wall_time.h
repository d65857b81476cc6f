// The machine's wall clock, broken down: what DOS's date and time calls
// and the CMOS clock start from.
#ifndef KORVANE_SIM_WALL_TIME_H
#define KORVANE_SIM_WALL_TIME_H

namespace sim {

class Machine;

// Broken-down wall-clock time of the machine now.
struct WallTime {
  int year, month, day, wday, hour, min, sec, hundredths;
};
WallTime wall_time(const Machine &m);

} // namespace sim

#endif
