// Packed BCD, as the clock chip and the drivers' version calls give
// numbers: two decimal digits in a byte, tens in the high nibble.
#ifndef KORVANE_SIM_BCD_H
#define KORVANE_SIM_BCD_H

#include <cstdint>

namespace sim {

// v 0-99: 42 gives 42h.
inline uint8_t to_bcd(unsigned v) { return uint8_t((v / 10) << 4 | v % 10); }

// The digits' value; a nibble above 9 counts as its value (5Ah gives 60).
inline int from_bcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

} // namespace sim

#endif
