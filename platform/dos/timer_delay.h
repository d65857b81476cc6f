// A pause timed with channel 0 of the interval timer, whatever rate the
// timer runs at: the DOS backend's delay(), and its tests on the simulated
// PC's timer.
#ifndef KORVANE_DOS_TIMER_DELAY_H
#define KORVANE_DOS_TIMER_DELAY_H

#include "console/types.h"

// Waits ms milliseconds. Count() gives timer 0's current count (latched),
// Ticks() the BIOS tick count (0040h:006Ch).
//
// The count falls at 1193182 Hz, by 2 per input clock in mode 3 (the
// square wave the BIOS sets up), by 1 in mode 2 (recognised by odd
// counts), and starts again from the value the timer was programmed with:
// 65536 as the BIOS leaves it, less where a resident program speeds the
// timer up. That value cannot be read back, so the highest count seen
// stands for it: short by one step (65536 reads as 0; some timers show 0
// at the end of a run down too), and before a reading fell right on a
// restart, by at most the time between two readings; the delay then ends
// that much later. It is exact to a few microseconds as long as the count
// is read at least once a period of the timer.
//
// The BIOS tick count bounds the wait should readings be missed (a long
// interrupt handler, a multitasker): the delay then ends at most two ticks
// late. A program that speeds the timer up may pass every interrupt on to
// the BIOS, so that a tick comes once a period of the timer: the bound
// allows for ticks that fast.
template <word (*Count)(), dword (*Ticks)()> void TimerDelay(word ms) {
  const dword target = (dword)ms * 1193 + (dword)ms * 182 / 1000;
  dword max_ticks = target / 65536 + 2;
  dword elapsed = 0;
  dword t0 = Ticks();
  word last = Count(), top = last;
  bool rate_mode = (last & 1) != 0;
  while (elapsed < target) {
    const word now = Count();
    if (now & 1)
      rate_mode = true;
    dword d = (word)(last - now);
    if (now > last) { // started again from the top
      if (now > top)
        top = now;
      d = (dword)last + top - now;
      max_ticks = target / top + 2;
    }
    elapsed += rate_mode ? d : d / 2;
    last = now;
    const dword t = Ticks();
    if (t < t0) // midnight: the tick count starts again at 0
      t0 = t;
    if (t - t0 > max_ticks)
      break;
  }
}

#endif
