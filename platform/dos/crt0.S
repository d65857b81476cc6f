// Start-up of a .COM program: DOS enters at offset 100h with CS = DS = ES =
// SS = the PSP segment and SP at the top of the memory it gave us.
//
// The first part runs on any 8086: it makes sure the processor is an
// 80386 or later (the C++ code is 32-bit operand code in 16-bit segments)
// and otherwise says so and ends with exit code 2. Then it sets up the
// stack for the compiler (upper half of ESP zero), clears the BSS, runs
// the constructors of .init_array, calls main and ends the process with
// main's result as the exit code.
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
