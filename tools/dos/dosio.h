// Output helpers of the DOS helper programs: text and hexadecimal numbers
// to standard output (DOS handle 1), so that a run can redirect it into a
// file of the mounted folder.
#ifndef KORVANE_TOOLS_DOS_DOSIO_H
#define KORVANE_TOOLS_DOS_DOSIO_H

#include "console/access.h"
#include "console/doswrite.h"

namespace dosio {

inline void write(const char *s, word n) { DosWrite(1, s, n); }

inline void put(const char *s) {
  word n = 0;
  while (s[n])
    ++n;
  write(s, n);
}

// n hexadecimal digits of v, upper case.
inline void hex(dword v, byte digits) {
  char buf[8];
  for (byte i = 0; i < digits; ++i) {
    byte d = (byte)((v >> (4 * (digits - 1 - i))) & 0xF);
    buf[i] = (char)(d < 10 ? '0' + d : 'A' + d - 10);
  }
  write(buf, digits);
}

inline void hex8(byte v) { hex(v, 2); }
inline void hex16(word v) { hex(v, 4); }

inline void nl() { put("\r\n"); }

// "mismatch: WHAT GOT, expected WANT" on a line of its own.
inline void mismatch(const char *what, word got, word want) {
  put("mismatch: ");
  put(what);
  put(" ");
  hex16(got);
  put(", expected ");
  hex16(want);
  nl();
}

} // namespace dosio

#endif
