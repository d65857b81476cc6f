#include "platform/sim/chips/timer.h"

namespace sim {

namespace {

const uint64_t kHz = 1193182;
const uint32_t kTicksPerDay = 0x1800B0;

uint64_t clocks_at(uint64_t us) { return us * kHz / 1000000; }

} // namespace

void Timer::configure(Table &t) {
  divisor = uint32_t(t.integer("divisor", divisor, 2, 65536));
  mode = int(t.integer("mode", mode, 2, 3));
  if (mode == 3 && divisor % 2)
    t.fail("divisor", "mode 3 takes an even divisor");
  bios_every = uint32_t(t.integer("bios_every", bios_every, 1, 65536));
  read_us = uint32_t(t.integer("read_us", read_us, 0, 1000000));
}

uint16_t Timer::count(const Machine &m) const {
  uint64_t c = clocks_at(m.now_us());
  if (mode == 2)
    return uint16_t(divisor - c % divisor);
  return uint16_t(divisor - 2 * (c % (divisor / 2)));
}

// Tick n of the BIOS: interrupt n * bios_every.
void Timer::schedule_tick(Machine &m, uint64_t n) {
  const uint64_t clocks = n * bios_every * divisor;
  const uint64_t us = (clocks * 1000000 + kHz - 1) / kHz;
  m.at(us, [this, n](Machine &mm) {
    uint32_t t = uint32_t((start_ticks_ + n) % kTicksPerDay);
    if (t == 0)
      mm.wr8(0x40, 0x70, 1);
    mm.wr16(0x40, 0x6C, uint16_t(t));
    mm.wr16(0x40, 0x6E, uint16_t(t >> 16));
    schedule_tick(mm, n + 1);
  });
}

void Timer::install(Machine &m) {
  // Ticks since midnight at the clock's start, at the BIOS's own rate.
  const int64_t day_s = ((m.clock_base % 86400) + 86400) % 86400;
  start_ticks_ = uint32_t(uint64_t(day_s) * kHz / 65536);
  m.wr16(0x40, 0x6C, uint16_t(start_ticks_));
  m.wr16(0x40, 0x6E, uint16_t(start_ticks_ >> 16));
  m.wr8(0x40, 0x70, 0);
  m.add_port(
      0x40,
      [this](Machine &mm, uint16_t) -> uint8_t {
        if (mm.time_mode == TimeMode::Virtual)
          mm.advance_us(read_us);
        uint16_t c = latched_ ? latch_ : count(mm);
        uint8_t v = high_next_ ? uint8_t(c >> 8) : uint8_t(c);
        if (high_next_)
          latched_ = false;
        high_next_ = !high_next_;
        return v;
      },
      nullptr);
  m.add_port(0x43, nullptr, [this](Machine &mm, uint16_t, uint8_t v) {
    if (v == 0x00 && !latched_) {
      latch_ = count(mm);
      latched_ = true;
      high_next_ = false;
    }
  });
  schedule_tick(m, 1);
}

SIM_DEVICE(Timer);

} // namespace sim
