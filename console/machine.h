// Machine access interface: the only way product code reaches interrupts,
// memory, I/O ports and time. Every operation is a free function defined by
// exactly one backend (the real-mode DOS backend or the simulated PC),
// chosen at link time.
#ifndef KORVANE_CONSOLE_MACHINE_H
#define KORVANE_CONSOLE_MACHINE_H

#include "console/types.h"

struct WORDREGS {
  word ax, bx, cx, dx, si, di, cflag, flags;
};

struct BYTEREGS {
  byte al, ah, bl, bh, cl, ch, dl, dh;
};

union REGS {
  WORDREGS x;
  BYTEREGS h;
};

struct SREGS {
  word es, cs, ss, ds;
};

// Full register block of one interrupt or far call: what goes in and what
// comes back, BP included (some services answer in BP).
struct CALLREGS {
  word ax, bx, cx, dx, si, di, bp, ds, es;
  word flags; // on return; bit 0 is the carry flag
};

// Zeroes a register block before a query; a full block gets DS and ES of
// the program's own segment.
void ClearRegs(REGS &r);
void ClearRegs(CALLREGS &c);

// Shared register sets of the pages; nothing is carried between probes.
extern REGS regs, inregs, outregs;
extern SREGS segregs;

// Issues interrupt n with in, returns the outcome in out. DS and ES are
// taken from the program's own segment. Returns AX.
word int86(byte n, const REGS *in, REGS *out);
// As int86, with DS and ES loaded from seg; ES comes back in seg.
word int86x(byte n, const REGS *in, REGS *out, SREGS *seg);
// The full form: every register in, every register out (BP, DS, ES too).
void intcall(byte n, CALLREGS *r);
// Far call into a driver entry point (seg:off) with the registers of r.
void farcall(word seg, word off, CALLREGS *r);

byte peekb(word seg, word off);
word peek(word seg, word off);
void pokeb(word seg, word off, byte value);
// Copies n bytes from seg:off into dst.
void peekbuf(word seg, word off, void *dst, word n);

// The far pointer stored in interrupt table entry n.
struct FARPTR {
  word seg, off;
};
FARPTR getvect(byte n);

// The program's own handlers while it runs. INT 24h fails a DOS call that
// meets a critical error (a drive not ready) where DOS would ask the user.
// Vector 0Dh passes IRQ 5 on to the handler it had and calls fault() on a
// processor fault in the program's code (fault() ends the program). The
// terminate address in the PSP puts vector 0Dh back should DOS end the
// program itself. Meanwhile getvect shows vectors 24h and 0Dh as they
// were. removehandlers puts everything back; without handlers installed
// it does nothing.
void installhandlers(void (*fault)());
void removehandlers();

byte inportb(word port);
void outportb(word port, byte value);

void disable(); // mask maskable interrupts
void enable();  // unmask them

void delay(word ms);

// Segment the program is loaded at (its code, data and stack segment).
word codeseg();
// Offset, within codeseg(), of an object the program hands to DOS or a
// driver (a buffer for DS:DX and the like). size bytes of it are visible
// to the service during the next interrupt call.
word bufoff(void *p, word size);

#endif
