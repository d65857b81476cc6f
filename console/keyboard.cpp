#include "console/keyboard.h"

#include "console/access.h"
#include "console/screen.h"

namespace {
// Make code last taken by NewKeystroke; 0 once port 60h showed another byte.
byte LastKey;
// The byte last read from port 60h that the keyboard delivered.
byte KbdByte;
} // namespace

// On a PS/2 machine the mouse's packets come through port 60h too, and
// the last byte of one stays there like a scan code. Once the handler has
// read it the 8042's status (port 64h) may no longer tell whose byte it
// was, so on AT-class machines, after a mouse interrupt, the key is the
// byte the BIOS's keyboard handler passed to the keyboard intercept,
// wherever the BIOS calls it (kbdintercept). Elsewhere the status marks a
// mouse byte with bit 5, and then the keyboard's last byte stands. Port
// 64h is read only where the model byte says AT class or later: on the PC,
// XT, PCjr and Convertible it is the keyboard port itself (the 8255
// answers over 60h-7Fh) or nothing. A status of FFh is no 8042 either. The
// status and the intercept are read on both sides of the data byte, so
// that a byte arriving in between is never taken for what it says.
byte ReadKbdPort() {
  const byte model = peekb(0xF000, 0xFFFE);
  const bool at = (model < 0xFB || model == 0xFC) && model != 0xF9;
  byte s = 0, k;
  word i;
  do {
    i = kbdintercept();
    if (at)
      s = inportb(0x64);
    k = inportb(0x60);
  } while (at && (((inportb(0x64) ^ s) & 0x20) || kbdintercept() != i));
  if (s != 0xFF && (s & 0x20))
    k = KbdByte;
  if (at && i)
    k = (byte)i;
  KbdByte = k;
  if (k != LastKey)
    LastKey = 0;
  return k;
}

// The multitasker (Windows, OS/2, an emulator's idle call) may run others
// for a whole timer tick before the call returns: once a pass of a wait,
// never once a read, or a short key press falls between the reads.
void GiveTimeSlice() {
  CALLREGS c;
  ClearRegs(c);
  c.ax = 0x1680;
  intcall(0x2F, &c);
}

byte NewKeystroke(byte k) {
  if (k == LastKey && peek(0x40, 0x1A) == peek(0x40, 0x1C))
    return 0;
  FlushKbdBuf();
  LastKey = k;
  return 1;
}

void FlushKbdBuf() {
  CALLREGS c;
  ClearRegs(c);
  c.ax = 0x0C00;
  intcall(0x21, &c);
}

byte GetCBFlagState() {
  CALLREGS c;
  ClearRegs(c);
  c.ax = 0x3300;
  intcall(0x21, &c);
  return (byte)c.dx == 0 ? 0 : 1;
}

byte SetCBFlagState(byte state) {
  CALLREGS c;
  ClearRegs(c);
  c.ax = 0x3301;
  c.dx = state;
  intcall(0x21, &c);
  return GetCBFlagState() == state ? 0 : 1;
}

void Exit(byte code) {
  removehandlers();
  CALLREGS c;
  ClearRegs(c);
  c.ax = (word)(0x4C00 | code);
  intcall(0x21, &c);
  for (;;) {
  }
}

void ShowBCD(word value) {
  if ((value >> 12) != 0)
    cprintf("%u", (unsigned)(value >> 12));
  cprintf("%u.%u%u", (unsigned)((value >> 8) & 0x0F),
          (unsigned)((value >> 4) & 0x0F), (unsigned)(value & 0x0F));
}

word cbw(byte lo, byte hi) { return (word)(hi * 256 + lo); }

byte GetCh() {
  CALLREGS c;
  ClearRegs(c);
  c.ax = 0x0800;
  intcall(0x21, &c);
  return (byte)c.ax;
}
