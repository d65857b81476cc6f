// Measures delay() against the BIOS tick count (0040h:006Ch, 18.2065 ticks
// a second): prints "<what> <ms> x <count>: <ticks>" in hexadecimal for a
// few runs, each started right after a tick so that the count is exact to
// one tick. DELAY: the timer as the BIOS sets it up. FAST: timer 0 four
// times as fast, every interrupt going to the BIOS (its ticks come four
// times as fast too). KEPT: timer 0 four times as fast, a handler of ours
// passing every fourth interrupt on to the BIOS (the ticks keep their
// rate), as resident programs that speed the timer up do.
#include "tools/dos/dosio.h"

extern "C" {
void delaychk_isr();
dword delaychk_old8; // the vector 8 found: offset, segment
}

// Counts the interrupts; every fourth goes on to the old handler, the
// others end here.
asm(R"(
	.text
	.code16
	.globl delaychk_isr
delaychk_isr:
	incb %cs:delaychk_n
	testb $3, %cs:delaychk_n
	jz 1f
	pushw %ax
	movb $0x20, %al
	outb %al, $0x20
	popw %ax
	iretw
1:	ljmpw *%cs:delaychk_old8
	.data
delaychk_n:
	.byte 0
	.text
	.code16gcc
)");

namespace {

dword ticks() {
  disable();
  dword t = ((dword)peek(0x40, 0x6E) << 16) | peek(0x40, 0x6C);
  enable();
  return t;
}

void measure(const char *what, word ms, word count) {
  dword t = ticks();
  while (ticks() == t) {
  }
  t = ticks();
  for (word i = 0; i < count; ++i)
    delay(ms);
  dword n = ticks() - t;
  dosio::put(what);
  dosio::put(" ");
  dosio::hex16(ms);
  dosio::put(" x ");
  dosio::hex16(count);
  dosio::put(": ");
  dosio::hex16((word)n);
  dosio::nl();
}

// Timer 0 in mode 3 with this divisor (0: 65536).
void timer0(word divisor) {
  disable();
  outportb(0x43, 0x36);
  outportb(0x40, (byte)divisor);
  outportb(0x40, (byte)(divisor >> 8));
  enable();
}

void vector8(word seg, word off) {
  disable();
  pokeb(0, 0x20, (byte)off);
  pokeb(0, 0x21, (byte)(off >> 8));
  pokeb(0, 0x22, (byte)seg);
  pokeb(0, 0x23, (byte)(seg >> 8));
  enable();
}

} // namespace

int main() {
  measure("DELAY", 1250, 1);
  measure("DELAY", 125, 40);
  measure("DELAY", 1, 1000);

  timer0(16384);
  measure("FAST", 1250, 1);
  measure("FAST", 125, 40);
  timer0(0);

  const FARPTR old = getvect(8);
  delaychk_old8 = ((dword)old.seg << 16) | old.off;
  vector8(codeseg(), (word)(dword)&delaychk_isr);
  timer0(16384);
  measure("KEPT", 1250, 1);
  measure("KEPT", 125, 40);
  timer0(0);
  vector8(old.seg, old.off);
  return 0;
}
