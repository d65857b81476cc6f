// Measures delay() against the BIOS tick count (0040h:006Ch, 18.2065 ticks
// a second): prints "DELAY <ms> x <count>: <ticks>" in hexadecimal for a
// few runs, each started right after a tick so that the count is exact to
// one tick.
#include "tools/dos/dosio.h"

namespace {

dword ticks() {
  disable();
  dword t = ((dword)peek(0x40, 0x6E) << 16) | peek(0x40, 0x6C);
  enable();
  return t;
}

void measure(word ms, word count) {
  dword t = ticks();
  while (ticks() == t) {
  }
  t = ticks();
  for (word i = 0; i < count; ++i)
    delay(ms);
  dword n = ticks() - t;
  dosio::put("DELAY ");
  dosio::hex16(ms);
  dosio::put(" x ");
  dosio::hex16(count);
  dosio::put(": ");
  dosio::hex16((word)n);
  dosio::nl();
}

} // namespace

int main() {
  measure(1250, 1);
  measure(125, 40);
  measure(1, 1000);
  return 0;
}
