// Machine access interface: the only way product code reaches interrupts,
// memory, I/O ports and time. Every operation is a free function defined by
// exactly one backend (the real-mode DOS backend or the simulated PC),
// chosen at link time.
#ifndef KORVANE_CONSOLE_ACCESS_H
#define KORVANE_CONSOLE_ACCESS_H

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

// The register block of every interrupt and far call: what goes in and
// what comes back, BP included (some services answer in BP).
struct CALLREGS {
  word ax, bx, cx, dx, si, di, bp, ds, es;
  word flags; // on return; bit 0 is the carry flag
};

// The one clearing before a question: every register 0 but DS and ES,
// which hold the program's own segment, so that a buffer handed over in
// DS:DX, DS:SI or ES:DI is the program's (0000h would point the service at
// the interrupt table).
void ClearRegs(CALLREGS &c);
// The same for a program whose segment is seg: the registers a question
// started from on another machine (the capture's writer describes the
// machine captured, not the one it runs on).
inline void ClearRegs(CALLREGS &c, word seg) {
  c.ax = c.bx = c.cx = c.dx = c.si = c.di = c.bp = c.flags = 0;
  c.ds = c.es = seg;
}

// The two calls, the only ones a backend provides: interrupt n, and a far
// call into a driver entry point (seg:off), each with every register of r
// going in and coming back.
void intcall(byte n, CALLREGS *r);
void farcall(word seg, word off, CALLREGS *r);

// Shared register sets of the pages; nothing is carried between probes.
extern REGS regs, inregs, outregs;
extern SREGS segregs;

// The forms with REGS and SREGS, on top of intcall: in's registers go in
// with DS and ES from seg (int86: the program's segment), BP 0; the
// general registers and the carry come back in out, ES and DS in seg.
// Both return AX.
word int86(byte n, const REGS *in, REGS *out);
word int86x(byte n, const REGS *in, REGS *out, SREGS *seg);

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
// program itself. Meanwhile getvect shows vectors 24h, 0Dh and 09h as they
// were. removehandlers puts everything back; without handlers installed
// it does nothing.
void installhandlers(void (*fault)());
void removehandlers();
// The handlers also watch the keyboard intercept (INT 15h AH=4Fh), through
// which an AT-class BIOS's keyboard handler passes the bytes it takes from
// the keyboard, never a mouse byte, and the keyboard's and the mouse's
// interrupts (INT 09h, INT 74h). 100h plus the intercept's last byte where
// port 60h may hold a mouse byte (the mouse's interrupt came after the
// keyboard's), the BIOS calls the intercept (its configuration table says
// so, or it has been called) and the last keyboard interrupt went through
// it; 100h alone before the first such byte; 0 otherwise: the port's byte
// stands.
word kbdintercept();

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
