// The DOS build's delay() on the simulated PC's interval timer: it waits
// the time asked for whatever rate timer 0 runs at, and the BIOS tick
// count bounds it when the timer is read too seldom.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/timer_delay.h"
#include "platform/sim/chips/timer.h"
#include "tests/support/sim_run.h"

namespace {

word SimCount() {
  sim::Machine &m = sim::current();
  m.out(0x43, 0x00);
  const word lo = m.in(0x40);
  return word(lo | m.in(0x40) << 8);
}

dword SimTicks() {
  const sim::Machine &m = sim::current();
  return dword(m.rd16(0x40, 0x6C)) | dword(m.rd16(0x40, 0x6E)) << 16;
}

// Virtual microseconds TimerDelay(ms) takes on a machine with this [timer].
uint64_t DelayUs(const std::string &timer, word ms, uint64_t start_us = 0) {
  auto m = testing_support::MakeMachine("[timer]\n" + timer);
  sim::set_current(m.get());
  m->advance_us(start_us);
  const uint64_t t0 = m->now_us();
  TimerDelay<SimCount, SimTicks>(ms);
  const uint64_t us = m->now_us() - t0;
  sim::set_current(nullptr);
  return us;
}

TEST(TimerDelay, RealTimeWhateverTheTimerRate) {
  const struct {
    const char *what, *timer;
  } cases[] = {
      {"as the BIOS sets it up", ""},
      {"mode 2", "mode = 2\n"},
      // A resident program runs the timer 4 times as fast and passes every
      // fourth interrupt on to the BIOS: the ticks keep their rate.
      {"4x, ticks at 18.2 Hz", "divisor = 16384\nbios_every = 4\n"},
      {"4x, mode 2", "divisor = 16384\nmode = 2\nbios_every = 4\n"},
      // It passes every interrupt on: the ticks come 4 times as fast too.
      {"4x, ticks 4x", "divisor = 16384\n"},
      {"1 kHz, ticks 1 kHz", "divisor = 1194\n"},
      {"an odd divisor in mode 2", "divisor = 30001\nmode = 2\n"},
  };
  for (const auto &c : cases)
    for (word ms : {1250, 125, 1})
      for (uint64_t start_us : {0, 12345, 40000}) {
        const uint64_t us = DelayUs(c.timer, ms, start_us);
        // Within a few readings of the count (each costs read_us and the
        // bus time of its port reads).
        EXPECT_NEAR(double(us), ms * 1000.0, 100)
            << c.what << ", delay(" << ms << ") from " << start_us << " us";
      }
}

// Read less often than once a period (a multitasker, a long interrupt
// handler): the count misses whole periods, and the tick count ends the
// wait at most two ticks late (and the time of the readings that see it).
TEST(TimerDelay, TickCountBoundsMissedReadings) {
  const double tick_us = 65536 * 1e6 / 1193182;
  for (int read_us : {40000, 100000}) {
    const uint64_t us =
        DelayUs("read_us = " + std::to_string(read_us) + "\n", 1250);
    EXPECT_GE(double(us), 1250e3) << read_us;
    EXPECT_LE(double(us), 1250e3 + 2 * tick_us + 4.0 * read_us) << read_us;
  }
}

TEST(TimerDelay, ProfileKeys) {
  EXPECT_EQ(testing_support::ProfileErrorOf("[timer]\ndivisor = 16385\n"),
            "bad.toml:2: key 'timer.divisor': mode 3 takes an even divisor");
  EXPECT_EQ(testing_support::ProfileErrorOf("[timer]\nmode = 1\n"),
            "bad.toml:2: key 'timer.mode': value 1 out of range (2 to 3)");
}

} // namespace
