// Keyboard poll, DOS flag helpers, process end and small conversions.
#ifndef KORVANE_CONSOLE_KEYBOARD_H
#define KORVANE_CONSOLE_KEYBOARD_H

#include "console/bytes.h"
#include "console/types.h"

// Scan codes (set 1 make codes) the program reacts to.
enum {
  KEY_T = 0x14,
  KEY_Y = 0x15,
  KEY_I = 0x17,
  KEY_A = 0x1E,
  KEY_C = 0x2E,
  KEY_N = 0x31,
  KEY_F1 = 0x3B,
  KEY_F10 = 0x44,
  KEY_UP = 0x48,
  KEY_DOWN = 0x50,
  KEY_PGDN = 0x51,
  KEY_RELEASE = 0x80
};

// Reads the keyboard controller's data port once: the byte it last
// delivered (a make code, or a make code plus 80h for a release).
byte ReadKbdPort();
// Whether make code k, just read from port 60h, is a fresh keystroke, and
// if so takes it (empties the BIOS buffer). Fresh: the key was pressed
// again since it was last taken (port 60h showed another byte, a release
// or a prefix, in between), or it repeats (the BIOS stored a keystroke
// since its buffer was emptied). A key still held from the press that was
// taken, before its typematic repeats begin, is not fresh.
byte NewKeystroke(byte k);
// Gives the rest of the time slice back to a multitasker (INT 2Fh
// AX=1680h; plain DOS passes the call by): once in each pass of a wait for
// a key.
void GiveTimeSlice();
void FlushKbdBuf();
byte GetCBFlagState();
byte SetCBFlagState(byte state);
[[noreturn]] void Exit(byte code);
void ShowBCD(word value);
word cbw(byte lo, byte hi);
byte GetCh();

#endif
