#include "platform/sim/core/wall_time.h"

#include <cstdint>

#include "platform/sim/core/simulated_pc.h"

namespace sim {

WallTime wall_time(const Machine &m) {
  int64_t us = m.clock_base * 1000000 + int64_t(m.now_us());
  int64_t secs = us / 1000000;
  int64_t days = secs / 86400, rem = secs % 86400;
  // Civil date from days (inverse of days_from_civil).
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int d = int(doy - (153 * mp + 2) / 5 + 1);
  int mo = int(mp < 10 ? mp + 3 : mp - 9);
  WallTime w;
  w.year = int(y + (mo <= 2));
  w.month = mo;
  w.day = d;
  w.wday = int((days + 4) % 7); // 1970-01-01 was a Thursday
  w.hour = int(rem / 3600);
  w.min = int(rem / 60 % 60);
  w.sec = int(rem % 60);
  w.hundredths = int(us / 10000 % 100);
  return w;
}

} // namespace sim
