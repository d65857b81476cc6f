// The machine-state invariant: what the program may change on the machine
// it runs on. It writes memory only in video RAM, the BIOS keyboard flags
// (0040h:0017h) and its own segment; it writes only the I/O ports of
// kAllowedWrites, leaving them as that table says; the vectors its own
// handlers take (22h to 24h, 0Dh) are as they were once it has ended, by
// any way; after a confirmed quit DOS Ctrl-Break checking and the keyboard
// flags are as they were, and interrupts are enabled.
#ifndef KORVANE_TESTS_SUPPORT_MACHINE_STATE_H
#define KORVANE_TESTS_SUPPORT_MACHINE_STATE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/core/simulated_pc.h"

namespace machine_state {

// What a port write must leave behind.
enum class Leave {
  Anything, // nothing to restore (a trigger, an index)
  Restored, // the value the program read before its first write, unless
            // the register does not keep what is written (reads back
            // something else)
  Zero,     // 00h
};

struct PortRule {
  uint16_t port;
  bool uart; // port is an offset from each serial port base of the BIOS
  Leave leave;
  const char *what;
};

extern const PortRule kAllowedWrites[];
extern const size_t kAllowedWriteCount;

// The machine as the program finds it; taken before the run (it starts
// the machine's recording).
struct Before {
  uint8_t kbd_flags;
  bool break_check;
  std::vector<uint16_t> uart_bases; // 0040h:0000h, nonzero words
  uint16_t psp;
  uint32_t vectors[7]; // 22h, 23h, 24h, 0Dh, 15h, 09h, 74h: segment high,
                       // offset low
};
Before Observe(sim::Machine &m);

// Every breach of the invariant since Observe, as readable lines (none:
// the program kept to it). quit: the run ended with a confirmed quit, so
// the restored state is checked too. The vectors are checked always: call
// it once the program has ended.
std::vector<std::string> Breaches(const sim::Machine &m, const Before &b,
                                  bool quit);

} // namespace machine_state

#endif
