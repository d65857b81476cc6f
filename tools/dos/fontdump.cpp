// Prints the video BIOS's 8x16 font (INT 10h AX=1130h BH=06h, ES:BP): one
// line per character, "CC: " and its 16 row bytes in hexadecimal.
#include "tools/dos/dosio.h"

int main() {
  CALLREGS c = {};
  c.ax = 0x1130;
  c.bx = 0x0600;
  c.ds = codeseg();
  c.es = codeseg();
  intcall(0x10, &c);
  dosio::put("font ");
  dosio::hex16(c.es);
  dosio::put(":");
  dosio::hex16(c.bp);
  dosio::put(" height ");
  dosio::hex16(c.cx);
  dosio::nl();
  for (word ch = 0; ch < 256; ++ch) {
    dosio::hex8((byte)ch);
    dosio::put(":");
    for (word y = 0; y < 16; ++y) {
      dosio::put(" ");
      dosio::hex8(peekb(c.es, (word)(c.bp + ch * 16 + y)));
    }
    dosio::nl();
  }
  return 0;
}
