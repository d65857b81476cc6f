// Checks the program's own handlers (installhandlers in console/access.h)
// on a DOS machine. Prints the vectors 0Dh, 22h and 24h as it finds them
// (a second run must find the same: the first one ends through DOS's
// terminate address with its handlers still in place), then checks that
// the handlers are in place and getvect shows the old vectors, that INT
// 24h answers Fail where it is allowed and Ignore otherwise, that removing
// them puts every vector back, that IRQ 5 goes on to the handler vector
// 0Dh had (with a Sound Blaster at 220h, IRQ 5: its DSP command F2h raises
// the interrupt), and that INT 0Dh raised in its own code is taken for a
// processor fault. Prints "HANDCHK OK" or each mismatch.
#include "tools/dos/dosio.h"

extern "C" {
word handchk_irq5_count;
void handchk_irq5();
}

// The handler vector 0Dh has before the check: counts, acknowledges the
// Sound Blaster's interrupt and the interrupt controller.
asm(R"(
	.text
	.code16
	.globl handchk_irq5
handchk_irq5:
	pushw %ax
	pushw %dx
	incw %cs:handchk_irq5_count
	movw $0x22E, %dx
	inb %dx, %al
	movb $0x20, %al
	outb %al, $0x20
	popw %dx
	popw %ax
	iret
	.code16gcc
)");

namespace {

byte failures;

void expect(const char *what, word got, word want) {
  if (got == want)
    return;
  dosio::mismatch(what, got, want);
  ++failures;
}

// Interrupt table entry n and the PSP's terminate address, as they are.
dword raw(byte n) {
  return ((dword)peek(0, (word)(n * 4 + 2)) << 16) | peek(0, (word)(n * 4));
}
dword term() {
  return ((dword)peek(codeseg(), 0x0C) << 16) | peek(codeseg(), 0x0A);
}

void put_far(dword v) {
  dosio::hex16((word)(v >> 16));
  dosio::put(":");
  dosio::hex16((word)v);
}

void set_raw(byte n, dword v) {
  disable();
  for (byte i = 0; i < 4; ++i)
    pokeb(0, (word)(n * 4 + i), (byte)(v >> (8 * i)));
  enable();
}

byte int24(word ax) {
  CALLREGS c = {};
  c.ax = ax;
  c.ds = c.es = codeseg();
  intcall(0x24, &c);
  return (byte)c.ax;
}

// DSP of a Sound Blaster at 220h: reset, then command F2h (raise the 8-bit
// interrupt). False without one.
bool sb_irq() {
  outportb(0x226, 1);
  for (word i = 0; i < 100; ++i)
    inportb(0x80);
  outportb(0x226, 0);
  word i = 0;
  while (!(inportb(0x22E) & 0x80) && ++i)
    ;
  if (inportb(0x22A) != 0xAA)
    return false;
  while ((inportb(0x22C) & 0x80) && ++i)
    ;
  outportb(0x21, (byte)(inportb(0x21) & ~0x20)); // IRQ 5 unmasked
  outportb(0x22C, 0xF2);
  for (i = 0; i < 60000 && !handchk_irq5_count; ++i)
    inportb(0x80);
  return true;
}

dword at_start[3];

[[noreturn]] void Fault() {
  dosio::put("fault taken");
  dosio::nl();
  dosio::put(failures ? "HANDCHK FAILED" : "HANDCHK OK");
  dosio::nl();
  // Ends without removing the handlers: DOS goes through the terminate
  // address, which puts vector 0Dh back (the next run checks).
  CALLREGS c = {};
  c.ax = (word)(0x4C00 | (failures ? 1 : 0));
  intcall(0x21, &c);
  for (;;) {
  }
}

} // namespace

int main() {
  const byte vec[3] = {0x0D, 0x22, 0x24};
  dosio::put("vectors");
  for (byte i = 0; i < 3; ++i) {
    at_start[i] = raw(vec[i]);
    dosio::put(" ");
    put_far(at_start[i]);
  }
  dosio::nl();

  const dword own = (dword)codeseg() << 16;
  const dword term0 = term();
  installhandlers(Fault);
  expect("vector 24h segment", (word)(raw(0x24) >> 16), codeseg());
  expect("vector 0Dh segment", (word)(raw(0x0D) >> 16), codeseg());
  expect("terminate address segment", (word)(term() >> 16), codeseg());
  expect("getvect 24h offset", getvect(0x24).off, (word)at_start[2]);
  expect("getvect 0Dh segment", getvect(0x0D).seg, (word)(at_start[0] >> 16));
  expect("INT 24h, Fail allowed", int24(0x3800), 3);
  expect("INT 24h, Retry and Ignore allowed", int24(0x3001), 0);
  expect("INT 24h, DOS 2", int24(0x0000), 0);
  removehandlers();
  expect("vector 24h back", (word)raw(0x24), (word)at_start[2]);
  expect("vector 0Dh back", (word)(raw(0x0D) >> 16), (word)(at_start[0] >> 16));
  expect("terminate address back", (word)term(), (word)term0);
  removehandlers(); // a second time: nothing

  // IRQ 5 through the program's handler to the one vector 0Dh had.
  set_raw(0x0D, own | (word)(dword)handchk_irq5);
  installhandlers(Fault);
  if (sb_irq()) {
    expect("IRQ 5 passed on", handchk_irq5_count, 1);
    dosio::put("IRQ 5 raised");
  } else {
    dosio::put("no Sound Blaster at 220h: IRQ 5 not raised");
  }
  dosio::nl();
  removehandlers();
  set_raw(0x0D, at_start[0]);

  installhandlers(Fault);
  asm volatile("int $0x0D" ::: "memory");
  dosio::put("INT 0Dh in the program's code not taken for a fault");
  dosio::nl();
  removehandlers();
  return 1;
}
