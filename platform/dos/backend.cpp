// The machine access interface on a real-mode DOS machine (KORVANE.COM).
//
// The program is a tiny-model .COM: code, data and stack share one
// segment, so a near pointer is an offset in codeseg() and DS = ES = SS =
// CS at all times. Calls into the BIOS, DOS and drivers go through one
// assembly routine (regcall.S) that takes and returns a full register
// block; memory outside our segment is reached through FS, which the
// compiler never uses.
#include "console/access.h"
#include "platform/dos/timer_delay.h"

extern "C" __attribute__((regparm(0))) void korvane_int(dword n, CALLREGS *r);
extern "C" __attribute__((regparm(0))) void korvane_far(dword segoff,
                                                        CALLREGS *r);

namespace {

// The dword of the BIOS tick count (0040:006Ch), read with interrupts
// masked so that the clock interrupt cannot tear it.
dword bios_ticks() {
  word lo, hi;
  asm volatile("pushfw\n\t"
               "cli\n\t"
               "movw $0x40, %%ax\n\t"
               "movw %%ax, %%fs\n\t"
               "movw %%fs:0x6C, %0\n\t"
               "movw %%fs:0x6E, %1\n\t"
               "popfw"
               : "=r"(lo), "=r"(hi)
               :
               : "ax", "memory");
  return ((dword)hi << 16) | lo;
}

// The current count of timer channel 0 (latched, low byte first).
word pit_count() {
  word c;
  asm volatile("pushfw\n\t"
               "cli\n\t"
               "movb $0x00, %%al\n\t"
               "outb %%al, $0x43\n\t"
               "inb $0x40, %%al\n\t"
               "movb %%al, %%ah\n\t"
               "inb $0x40, %%al\n\t"
               "xchgb %%al, %%ah\n\t"
               "popfw"
               : "=a"(c)
               :
               : "memory");
  return c;
}

} // namespace

void intcall(byte n, CALLREGS *r) { korvane_int(n, r); }

void farcall(word seg, word off, CALLREGS *r) {
  korvane_far(((dword)seg << 16) | off, r);
}

byte peekb(word seg, word off) {
  byte v;
  asm volatile("movw %w1, %%fs\n\t"
               "movb %%fs:(%2), %0"
               : "=q"(v)
               : "r"(seg), "r"((dword)off)
               : "memory");
  return v;
}

// Two byte reads: a word at offset FFFFh wraps to offset 0 of the same
// segment, as on an 8086 (a 32-bit-addressed word read there would fault).
word peek(word seg, word off) {
  return (word)(peekb(seg, off) | (peekb(seg, (word)(off + 1)) << 8));
}

void pokeb(word seg, word off, byte value) {
  asm volatile("movw %w0, %%fs\n\t"
               "movb %2, %%fs:(%1)"
               :
               : "r"(seg), "r"((dword)off), "q"(value)
               : "memory");
}

void peekbuf(word seg, word off, void *dst, word n) {
  byte *d = (byte *)dst;
  for (word i = 0; i < n; ++i)
    d[i] = peekb(seg, (word)(off + i));
}

// getvect is in crt0.S, beside the handlers whose vectors it shows as they
// were before.

byte inportb(word port) {
  byte v;
  asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port) : "memory");
  return v;
}

void outportb(word port, byte value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port) : "memory");
}

void disable() { asm volatile("cli" : : : "memory"); }
void enable() { asm volatile("sti" : : : "memory"); }

// Timed with channel 0 of the interval timer (platform/dos/timer_delay.h),
// which every PC has and which DOSBox runs on its emulated clock.
void delay(word ms) { TimerDelay<pit_count, bios_ticks>(ms); }

word codeseg() {
  word s;
  asm("movw %%cs, %0" : "=r"(s));
  return s;
}

word bufoff(void *p, word size) {
  (void)size;
  return (word)(dword)p;
}

// The compiler may call these for struct copies and array initialisers.
// Written as plain loops; the loops themselves must not be turned back
// into calls.
#define KORVANE_NO_LIBCALLS                                                    \
  __attribute__((optimize("no-tree-loop-distribute-patterns")))

extern "C" KORVANE_NO_LIBCALLS void *memcpy(void *dst, const void *src,
                                            size_t n) {
  byte *d = (byte *)dst;
  const byte *s = (const byte *)src;
  while (n--)
    *d++ = *s++;
  return dst;
}

extern "C" KORVANE_NO_LIBCALLS void *memmove(void *dst, const void *src,
                                             size_t n) {
  byte *d = (byte *)dst;
  const byte *s = (const byte *)src;
  if (d < s) {
    while (n--)
      *d++ = *s++;
  } else {
    while (n--)
      d[n] = s[n];
  }
  return dst;
}

extern "C" KORVANE_NO_LIBCALLS void *memset(void *dst, int c, size_t n) {
  byte *d = (byte *)dst;
  while (n--)
    *d++ = (byte)c;
  return dst;
}

extern "C" KORVANE_NO_LIBCALLS int memcmp(const void *a, const void *b,
                                          size_t n) {
  const byte *p = (const byte *)a, *q = (const byte *)b;
  for (; n; --n, ++p, ++q)
    if (*p != *q)
      return *p < *q ? -1 : 1;
  return 0;
}
