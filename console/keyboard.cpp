#include "console/keyboard.h"

#include "console/machine.h"
#include "console/screen.h"

byte ReadKbdPort() { return inportb(0x60); }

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
