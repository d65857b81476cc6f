// Start-up of a .COM program: DOS enters at offset 100h with CS = DS = ES =
// SS = the PSP segment and SP at the top of the memory it gave us.
//
// The first part runs on any 8086: it makes sure the processor is an
// 80386 or later (the C++ code is 32-bit operand code in 16-bit segments)
// and otherwise says so and ends with exit code 2. Then it sets up the
// stack for the compiler (upper half of ESP zero), clears the BSS, runs
// the constructors of .init_array, calls main and ends the process with
// main's result as the exit code. At the end: the program's own handlers
// of the critical-error interrupt and of vector 0Dh, and its terminate
// address.
#undef i386  // a predefined macro of the preprocessor, here an .arch name

	.code16
	.arch i8086
	.section .startup, "ax"
	.globl _start
_start:
	cld
	// 8086, 8088, V20, 80186: flags bits 12-15 always read as 1.
	pushf
	pop %cx
	mov %cx, %ax
	and $0x0FFF, %ax
	push %ax
	popf
	pushf
	pop %ax
	push %cx
	popf
	and $0xF000, %ax
	cmp $0xF000, %ax
	je no386
	// 80286 in real mode: flags bits 12-14 always read as 0.
	mov %cx, %ax
	or $0x7000, %ax
	push %ax
	popf
	pushf
	pop %ax
	push %cx
	popf
	test $0x7000, %ax
	jz no386

	// The image, the BSS and the minimum stack must lie below SP.
	mov %sp, %ax
	cmp $__stack_floor, %ax
	jb nomem

	.arch i386
	and $0xFFFC, %sp
	movzwl %sp, %esp
	xor %ebp, %ebp

	mov $__bss_start, %di
	mov $__bss_end, %cx
	sub %di, %cx
	xor %al, %al
	rep stosb

	mov $__init_array_start, %si
1:	cmp $__init_array_end, %si
	jae 2f
	calll *(%si)
	add $4, %si
	jmp 1b
2:
	calll main
	mov $0x4C, %ah
	int $0x21

	.arch i8086
no386:
	mov $msg_cpu, %dx
	jmp fail
nomem:
	mov $msg_mem, %dx
fail:
	mov $0x09, %ah
	int $0x21
	mov $0x4C02, %ax
	int $0x21

msg_cpu:
	.ascii "System Korvane needs an 80386 or later processor.\r\n$"
msg_mem:
	.ascii "System Korvane needs more memory.\r\n$"

// The program's own interrupt handlers (see installhandlers in
// console/access.h) and what they need: the vectors they replace (offset
// in the low word, segment in the high) and the function that ends the
// program after a fault, set while they are in place.
	.data
	.p2align 2
	.globl korvane_old24, korvane_old0d, korvane_on_fault
// In the order of korvane_hooks.
korvane_old24:	.long 0
korvane_old0d:	.long 0
korvane_old15:	.long 0
korvane_old09:	.long 0
korvane_old74:	.long 0
korvane_old23:	.long 0
korvane_old22:	.long 0		// the terminate address DOS gave in the PSP
korvane_on_fault: .long 0
korvane_kbd:	.byte 0		// the byte last passed to the intercept
korvane_kbdirq:	.byte 0		// korvane_irq1 as it was then
korvane_irq1:	.byte 0		// keyboard interrupts counted
korvane_trust:	.byte 0		// 1: the BIOS calls the intercept
korvane_aux:	.byte 0		// 1: IRQ 12 came after the last IRQ 1

	.text
	.arch i386

// The vectors the handlers take, in the order of the korvane_old words:
// set in this order and put back in the reverse one.
	.set kHooks, 6
korvane_hooks:
	.byte 0x24
	.word korvane_int24
	.byte 0x0D
	.word korvane_int0d
	.byte 0x15
	.word korvane_int15
	.byte 0x09
	.word korvane_int09
	.byte 0x74
	.word korvane_int74
	.byte 0x23
	.word korvane_iret

// void installhandlers(void (*fault)()), fault in EAX: keeps the PSP's
// terminate address and points it at korvane_exit_hook, then keeps each
// vector of korvane_hooks and points it at its handler. DOS gets and sets
// the vectors (INT 21h AH=35h, 25h).
	.globl _Z15installhandlersPFvvE
_Z15installhandlersPFvvE:
	pushal
	movl %eax, korvane_on_fault
	// Whether the BIOS's keyboard handler calls the intercept: feature
	// byte 1 bit 4 of its configuration table.
	movb $0xC0, %ah
	stc
	int $0x15
	jc 1f
	testb %ah, %ah
	jnz 1f
	testb $0x10, %es:5(%bx)
	jz 1f
	incb korvane_trust
1:	movl 0x0A, %eax
	movl %eax, korvane_old22
	movw $korvane_exit_hook, 0x0A
	movw %cs, 0x0C
	movw $korvane_hooks, %si
	movw $korvane_old24, %di
	movw $kHooks, %cx
2:	movb $0x35, %ah
	movb (%si), %al
	int $0x21
	movw %bx, (%di)
	movw %es, 2(%di)
	movb $0x25, %ah
	movw 1(%si), %dx
	int $0x21
	addw $3, %si
	addw $4, %di
	loop 2b
	pushw %ds		// AH=35h left ES at a vector's segment
	popw %es
	popal
	retl

// word kbdintercept(): the intercept's byte, where the BIOS calls it, the
// mouse's interrupt came after the keyboard's and the last keyboard
// interrupt passed it on.
	.globl _Z12kbdinterceptv
_Z12kbdinterceptv:
	xorl %eax, %eax
	cmpb %al, korvane_trust
	je 1f
	cmpb %al, korvane_aux
	je 1f
	movb korvane_kbdirq, %ah
	cmpb korvane_irq1, %ah
	movb $0, %ah
	jne 1f
	movb korvane_kbd, %al
	incb %ah
1:	retl

// void removehandlers(): puts the vectors and the terminate address back,
// once.
	.globl _Z14removehandlersv
_Z14removehandlersv:
	pushal
	xorl %eax, %eax
	xchgl %eax, korvane_on_fault
	testl %eax, %eax
	jz 1f
	movl korvane_old22, %eax
	movl %eax, 0x0A
	movw $korvane_hooks+3*(kHooks-1), %si
	movw $korvane_old23, %di
	movw $kHooks, %cx
	pushw %ds
2:	movb $0x25, %ah
	movb %cs:(%si), %al
	ldsw %cs:(%di), %dx
	int $0x21
	subw $3, %si
	subw $4, %di
	loop 2b
	popw %ds
1:	popal
	retl

// FARPTR getvect(byte n): EAX points at the result (seg, off), DL = n.
// While the handlers are in place, vectors 24h, 0Dh and 09h show as they
// were.
	.globl _Z7getvecth
_Z7getvecth:
	pushl %esi
	pushl %edi
	movl %eax, %edi
	movzbw %dl, %si
	shlw $2, %si
	pushw %ds
	pushw $0
	popw %ds
	cmpl $0, %cs:korvane_on_fault
	je 2f
	cmpb $0x24, %dl
	jne 1f
	movw $korvane_old24, %si
	pushw %cs
	popw %ds
1:	cmpb $0x0D, %dl
	jne 3f
	movw $korvane_old0d, %si
	pushw %cs
	popw %ds
3:	cmpb $0x09, %dl
	jne 2f
	movw $korvane_old09, %si
	pushw %cs
	popw %ds
2:	lodsw
	movw %ax, %es:2(%di)
	lodsw
	movw %ax, %es:(%di)
	popw %ds
	movl %edi, %eax
	popl %edi
	popl %esi
	retl

// Critical error (a drive not ready): fails the DOS call where DOS allows
// it (AH bit 3, DOS 3 and later), so that the caller sees an error code
// instead of DOS's Abort, Retry, Fail prompt. Otherwise Ignore: DOS 2 has
// no Fail; a DOS 3 error that allows neither makes it an Abort, and DOS
// then ends the program through korvane_exit_hook.
korvane_int24:
	movb $3, %al
	testb $0x08, %ah
	jnz korvane_iret
	movb $0, %al
// Ctrl-C and Ctrl-Break (INT 23h): the program goes on. Where DOS ends
// the program itself it puts the vector back from the PSP.
korvane_iret:
	iret

// The keyboard intercept (INT 15h AH=4Fh): the BIOS's keyboard handler
// passes each byte it took from port 60h in AL, carry set. The byte is
// kept and the call goes on, flags untouched, to the handler the vector
// had.
korvane_int15:
	pushfw
	cmpb $0x4F, %ah
	jne 1f
	pushw %ax
	movb %cs:korvane_irq1, %ah
	movw %ax, %cs:korvane_kbd
	movb $1, %cs:korvane_trust
	popw %ax
1:	popfw
	ljmpw *%cs:korvane_old15

// The keyboard's interrupt (INT 09h) is only counted: a BIOS whose
// handler does not call the intercept for every byte leaves the count
// ahead of the intercept's, and then its byte is stale. The mouse's
// interrupt (IRQ 12, INT 74h) after it says port 60h may hold the mouse's
// byte; without one the port's byte is the keyboard's (DOSBox 0.74 moves
// keyboard bytes into port 60h on its reads without an interrupt).
korvane_int09:
	incb %cs:korvane_irq1
	movb $0, %cs:korvane_aux
	ljmpw *%cs:korvane_old09
korvane_int74:
	movb $1, %cs:korvane_aux
	ljmpw *%cs:korvane_old74

// Vector 0Dh is IRQ 5 and also the processor's general-protection fault,
// which real mode raises for an effective address past FFFFh (a resident
// handler that left the upper half of a 32-bit register changed). IRQ 5 is
// in service at the interrupt controller when it is the interrupt: it goes
// on to the handler the vector had, as does a fault outside the program's
// code. A fault in the program's code would repeat for ever: the program
// ends through korvane_on_fault instead, with clean upper halves of ESP.
korvane_int0d:
	pushw %ax
	movb $0x0B, %al		// OCW3: read the in-service register
	outb %al, $0x20
	inb $0x20, %al
	movb %al, %ah
	movb $0x0A, %al		// back to the request register, as the BIOS has it
	outb %al, $0x20
	testb $0x20, %ah
	jnz 1f
	movw %cs, %ax
	pushw %bp
	movw %sp, %bp
	cmpw %ax, 6(%bp)	// the interrupted CS, above BP, AX and IP
	popw %bp
	je 2f
1:	popw %ax
	ljmpw *%cs:korvane_old0d
2:	movw %ax, %ds
	movw %ax, %es
	movzwl %sp, %esp
	cld
	sti
	calll *korvane_on_fault	// does not return

// The program's terminate address (PSP offset 0Ah) while its handlers are
// in place. DOS comes here when it ends the program itself (Abort at a
// critical error, Ctrl-C), after it has put back vectors 22h to 24h from
// the PSP: vectors 0Dh, 15h, 09h and 74h and the terminate vector go back
// to what they were,
// then on to the terminate address DOS had given.
korvane_exit_hook:
	pushfw
	pushaw
	pushw %ds
	pushw %es
	cli
	cld
	pushw %cs
	popw %ds
	pushw $0
	popw %es
	movw $korvane_old0d, %si
	movw $0x34, %di
	movsw
	movsw
	movw $0x54, %di		// korvane_old15, korvane_old09 and korvane_old74
	movsw			// follow korvane_old0d
	movsw
	movw $0x24, %di
	movsw
	movsw
	movw $0x1D0, %di
	movsw
	movsw
	movw $korvane_old22, %si
	movw $0x88, %di
	movsw
	movsw
	popw %es
	popw %ds
	popaw
	popfw
	ljmpw *%cs:korvane_old22
