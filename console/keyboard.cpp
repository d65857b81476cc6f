#include "console/keyboard.h"

#include "console/machine.h"
#include "console/screen.h"

namespace {
// Make code last taken by NewKeystroke; 0 once port 60h showed another byte.
byte LastKey;
} // namespace

byte ReadKbdPort() {
  const byte k = inportb(0x60);
  if (k != LastKey)
    LastKey = 0;
  return k;
}

byte NewKeystroke(byte k) {
  if (k == LastKey && peek(0x40, 0x1A) == peek(0x40, 0x1C))
    return 0;
  FlushKbdBuf();
  LastKey = k;
  return 1;
}

void FlushKbdBuf() {
  REGS r = {};
  r.x.ax = 0x0C00;
  int86(0x21, &r, &r);
}

byte GetCBFlagState() {
  REGS r = {};
  r.x.ax = 0x3300;
  int86(0x21, &r, &r);
  return r.h.dl == 0 ? 0 : 1;
}

byte SetCBFlagState(byte state) {
  REGS r = {};
  r.x.ax = 0x3301;
  r.h.dl = state;
  int86(0x21, &r, &r);
  return GetCBFlagState() == state ? 0 : 1;
}

void Exit(byte code) {
  removehandlers();
  REGS r = {};
  r.h.ah = 0x4C;
  r.h.al = code;
  int86(0x21, &r, &r);
  for (;;) {
  }
}

void ShowBCD(word value) {
  if ((value >> 12) != 0)
    cprintf("%u", (unsigned)(value >> 12));
  cprintf("%u.%u%u", (unsigned)((value >> 8) & 0x0F),
          (unsigned)((value >> 4) & 0x0F), (unsigned)(value & 0x0F));
}

byte UnBCD(byte value) { return (byte)((value >> 4) * 10 + (value & 0x0F)); }

word cbw(byte lo, byte hi) { return (word)(hi * 256 + lo); }

byte GetCh() {
  REGS r = {};
  r.h.ah = 0x08;
  int86(0x21, &r, &r);
  return r.h.al;
}
