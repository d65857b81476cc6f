// One routine for every call into the BIOS, DOS or a driver: loads a
// register block (AX BX CX DX SI DI BP DS ES, see CALLREGS in
// console/access.h), issues an interrupt or a far call, and stores every
// register and the flags word back into the same block.
//
// Called from C++ (cdecl, 32-bit stack slots):
//   void korvane_int(dword n, CALLREGS *r);       INT n
//   void korvane_far(dword segoff, CALLREGS *r);  CALL FAR seg:off
//
// The called code may destroy any register, including the upper halves
// of the 32-bit registers, FS and GS, and may return with a different SP
// (INT 25h leaves the caller's flags word on the stack): everything the
// compiler relies on is saved here and SS:ESP is restored from the copy.
#undef i386  // a predefined macro of the preprocessor, here an .arch name

	.code16
	.arch i386

	.data
saved_esp:	.long 0
saved_ss:	.word 0
saved_r:	.word 0
far_target:	.long 0
mode:		.byte 0

	.text
	.globl korvane_int
	.globl korvane_far
korvane_int:
	movb 4(%esp), %al
	movb %al, int_n		// the operand of the INT instruction below
	movb $0, mode
	jmp common
korvane_far:
	movl 4(%esp), %eax	// segment in the high word, offset in the low
	movl %eax, far_target
	movb $1, mode
common:
	pushl %ebp
	pushl %ebx
	pushl %esi
	pushl %edi
	pushw %ds
	pushw %es
	pushw %fs
	pushw %gs
	movl 32(%esp), %ebx	// r
	movw %bx, saved_r
	movl %esp, saved_esp
	movw %ss, saved_ss

	movw 0(%bx), %ax
	movw 4(%bx), %cx
	movw 6(%bx), %dx
	movw 8(%bx), %si
	movw 10(%bx), %di
	movw 12(%bx), %bp
	movw 16(%bx), %es
	pushw 14(%bx)
	movw 2(%bx), %bx
	testb $1, %cs:mode
	popw %ds
	jnz 1f
	jmp 0f			// after the patched byte: flush the prefetch queue
0:	.byte 0xCD		// INT imm8
int_n:	.byte 0
	jmp 2f
1:	lcallw *%cs:far_target
2:
	pushfw
	pushw %ds
	pushw %bx
	pushw %cs
	popw %ds
	movw saved_r, %bx
	popw 2(%bx)		// bx
	popw 14(%bx)		// ds
	popw 18(%bx)		// flags
	movw %ax, 0(%bx)
	movw %cx, 4(%bx)
	movw %dx, 6(%bx)
	movw %si, 8(%bx)
	movw %di, 10(%bx)
	movw %bp, 12(%bx)
	movw %es, 16(%bx)

	movw saved_ss, %ss	// interrupts stay off until after the next move
	movl saved_esp, %esp
	popw %gs
	popw %fs
	popw %es
	popw %ds
	popl %edi
	popl %esi
	popl %ebx
	popl %ebp
	cld
	retl
