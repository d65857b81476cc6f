// Checks the register-block routine of the DOS backend against handlers of
// our own that behave as badly as BIOS and resident code may: they note
// every register they are given, then load other values into all of them
// (the upper halves of the 32-bit registers, DS, ES, FS and GS included)
// and return with IRET-less exits: RETF 2 with the carry set (as DOS
// handlers do), RETF from a far call, and RETF leaving the flags word on the
// stack (as INT 25h does). Prints "REGCHK OK" or each mismatch.
#include "tools/dos/dosio.h"

extern "C" {
void korvane_int(dword n, CALLREGS *r);
void korvane_far(dword segoff, CALLREGS *r);
word regchk_in[9]; // AX BX CX DX SI DI BP DS ES as a handler saw them
// The call's arguments and target, for the assembly that makes it.
dword regchk_arg_n, regchk_arg_r, regchk_fn;
void regchk_retf2();
void regchk_far();
void regchk_flags_left();
}

// The handlers. They store what they are given, then set AX = n01h,
// BX = n02h, ... ES = n09h (n = 1, 2, 3 for the three handlers) with
// A5A5h in every upper half and zeros in FS and GS.
asm(R"(
	.text
	.code16
regchk_store:
	movw %ax, %cs:regchk_in+0
	movw %bx, %cs:regchk_in+2
	movw %cx, %cs:regchk_in+4
	movw %dx, %cs:regchk_in+6
	movw %si, %cs:regchk_in+8
	movw %di, %cs:regchk_in+10
	movw %bp, %cs:regchk_in+12
	movw %ds, %cs:regchk_in+14
	movw %es, %cs:regchk_in+16
	retw
regchk_load:			# AH = n
	movzbl %ah, %eax
	shll $8, %eax
	orl $0xA5A50000, %eax	# A5A5h:n00h
	xorw %bx, %bx
	movw %bx, %fs
	movw %bx, %gs
	leal 8(%eax), %ebx
	movw %bx, %ds
	leal 9(%eax), %ebx
	movw %bx, %es
	leal 2(%eax), %ebx
	leal 3(%eax), %ecx
	leal 4(%eax), %edx
	leal 5(%eax), %esi
	leal 6(%eax), %edi
	leal 7(%eax), %ebp
	incl %eax
	retw

	.globl regchk_retf2
regchk_retf2:
	callw regchk_store
	movb $1, %ah
	callw regchk_load
	stc
	lretw $2

	.globl regchk_far
regchk_far:
	callw regchk_store
	movb $2, %ah
	callw regchk_load
	stc
	lretw

	.globl regchk_flags_left
regchk_flags_left:
	callw regchk_store
	movb $3, %ah
	callw regchk_load
	stc
	lretw
	.code16gcc
)");

namespace {

byte failures;

void fail(const char *what, word got, word want) {
  dosio::mismatch(what, got, want);
  ++failures;
}

void expect(const char *what, word got, word want) {
  if (got != want)
    fail(what, got, want);
}

void set_vector(byte n, void (*handler)()) {
  word off = (word)(dword)handler;
  disable();
  pokeb(0, (word)(n * 4), (byte)off);
  pokeb(0, (word)(n * 4 + 1), (byte)(off >> 8));
  pokeb(0, (word)(n * 4 + 2), (byte)codeseg());
  pokeb(0, (word)(n * 4 + 3), (byte)(codeseg() >> 8));
  enable();
}

word data_seg() {
  word s;
  asm volatile("movw %%ds, %0" : "=r"(s));
  return s;
}

word extra_seg() {
  word s;
  asm volatile("movw %%es, %0" : "=r"(s));
  return s;
}

// One call through the routine; n: the handler's number (1-3).
void check(const char *name, byte n, bool far) {
  CALLREGS c;
  c.ax = 0x1001;
  c.bx = 0x1002;
  c.cx = 0x1003;
  c.dx = 0x1004;
  c.si = 0x1005;
  c.di = 0x1006;
  c.bp = 0x1007;
  c.ds = 0x1008;
  c.es = 0x1009;
  c.flags = 0;
  dosio::put(name);
  dosio::nl();

  // EBX, ESI and EDI hold values of the caller across the call.
  regchk_arg_r = (dword)&c;
  regchk_arg_n =
      far ? (((dword)codeseg() << 16) | (word)(dword)regchk_far) : (dword)0x60;
  regchk_fn = far ? (dword)korvane_far : (dword)korvane_int;
  dword kept_b, kept_s, kept_d;
  asm volatile("movl $0x13572468, %%ebx\n\t"
               "movl $0x24681357, %%esi\n\t"
               "movl $0x11223344, %%edi\n\t"
               "pushl regchk_arg_r\n\t"
               "pushl regchk_arg_n\n\t"
               "calll *regchk_fn\n\t"
               "addl $8, %%esp"
               : "=b"(kept_b), "=S"(kept_s), "=D"(kept_d)
               :
               : "eax", "ecx", "edx", "memory", "cc");
  expect("EBX high", (word)(kept_b >> 16), 0x1357);
  expect("EBX low", (word)kept_b, 0x2468);
  expect("ESI high", (word)(kept_s >> 16), 0x2468);
  expect("ESI low", (word)kept_s, 0x1357);
  expect("EDI high", (word)(kept_d >> 16), 0x1122);
  expect("EDI low", (word)kept_d, 0x3344);

  const word in[9] = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005,
                      0x1006, 0x1007, 0x1008, 0x1009};
  static const char *const names[9] = {"in AX", "in BX", "in CX",
                                       "in DX", "in SI", "in DI",
                                       "in BP", "in DS", "in ES"};
  for (byte i = 0; i < 9; ++i)
    expect(names[i], regchk_in[i], in[i]);

  const word hi = (word)(n << 8);
  expect("out AX", c.ax, (word)(hi | 1));
  expect("out BX", c.bx, (word)(hi | 2));
  expect("out CX", c.cx, (word)(hi | 3));
  expect("out DX", c.dx, (word)(hi | 4));
  expect("out SI", c.si, (word)(hi | 5));
  expect("out DI", c.di, (word)(hi | 6));
  expect("out BP", c.bp, (word)(hi | 7));
  expect("out DS", c.ds, (word)(hi | 8));
  expect("out ES", c.es, (word)(hi | 9));
  expect("out carry", (word)(c.flags & 1), 1);
  expect("our DS", data_seg(), codeseg());
  expect("our ES", extra_seg(), codeseg());
}

} // namespace

int main() {
  const FARPTR old60 = getvect(0x60);
  set_vector(0x60, regchk_retf2);
  check("INT 60h, RETF 2 with the carry set", 1, false);
  set_vector(0x60, regchk_flags_left);
  check("INT 60h, RETF leaving the flags on the stack", 3, false);
  check("far call, RETF", 2, true);
  disable();
  pokeb(0, 0x180, (byte)old60.off);
  pokeb(0, 0x181, (byte)(old60.off >> 8));
  pokeb(0, 0x182, (byte)old60.seg);
  pokeb(0, 0x183, (byte)(old60.seg >> 8));
  enable();
  dosio::put(failures ? "REGCHK FAILED" : "REGCHK OK");
  dosio::nl();
  return failures ? 1 : 0;
}
