| link: 0xF80000
| A trace-driven walk, as copy protections walk their code: the trace handler logs every
| trace exception and returns. The walked code raises exceptions of its own: TRAP, a zero
| divide, CHK and TRAPV complete their instruction by entering their handler, so the trace
| comes before the handler's first instruction, with the handler's address stacked; the
| illegal word and a privileged instruction in user mode do not complete and are not traced.
| Every handler runs untraced and returns into the walk, which goes on traced.
| 0x100 long: trace exceptions; 0x104 long: A7 when the walk is over (0x80000 when every
| frame was taken off again); 0x108 long: handler entries other than the trace's.
| 0x200 on: the log, six bytes per trace exception: the stacked SR and PC.

	.equ	INTENA,    0xDFF09A
	.equ	COUNT,     0x100
	.equ	END_SP,    0x104
	.equ	HANDLED,   0x108
	.equ	LOG,       0x200

	.text
	.long	0x00080000
	.long	start

start:
	move.w	#0x7FFF, INTENA
	move.b	#0x03, 0xBFE201
	move.b	#0x00, 0xBFE001			| overlay off: chip RAM at address 0
	move.l	#illegal, 0x10
	move.l	#zero_divide, 0x14
	move.l	#chk, 0x18
	move.l	#trapv, 0x1C
	move.l	#privilege, 0x20
	move.l	#trace, 0x24
	move.l	#trap0, 0x80
	move.l	#0x00070000, %a0
	move.l	%a0, %usp
	lea	LOG, %a5
	clr.l	COUNT
	clr.l	HANDLED
	moveq	#0, %d0
	moveq	#-1, %d2
	moveq	#5, %d3

	move.w	#0xA700, %sr			| T on: the next instruction is the first traced
	moveq	#1, %d1
	trap	#0
	divu.w	%d0, %d1			| zero divide
	chk.w	%d3, %d2			| -1 is below the bound
	move.w	#0x02, %ccr			| V for TRAPV
	trapv
	.word	0x4AFC				| ILLEGAL
	move.w	#0x8000, %sr			| user mode, T still on
	stop	#0x2700				| privileged: back in supervisor mode from its handler
	nop
	move.w	#0x2700, %sr			| T off; this instruction is still traced

	move.l	%sp, END_SP
	clr.l	0x10				| no illegal vector: MOVEC asks to leave
	.word	0x4E7B
idle:	bra.s	idle

trace:	move.w	(%sp), (%a5)+
	move.l	2(%sp), (%a5)+
	addq.l	#1, COUNT
	rte

trap0:
zero_divide:
chk:
trapv:
	addq.l	#1, HANDLED
	rte

illegal:
	addq.l	#1, HANDLED
	addq.l	#2, 2(%sp)			| past the illegal word
	rte

privilege:
	addq.l	#1, HANDLED
	addq.l	#4, 2(%sp)			| past STOP and its operand
	ori.w	#0x2000, (%sp)			| and back in supervisor mode
	rte
