| link: 0xF80000
| Requests the software interrupt in a tight loop until its handler has run, as a program
| that waits for its own interrupt does. Each request parks the level and cuts the slice
| short; a later request must not lengthen the cut again, or the slice never ends.
| 0x100 long: handler entries; 0x104 long: the round counter, counting down from 0x7FFF
| (0xFFFF once it ran out).
	.equ	INTENA,    0xDFF09A
	.equ	INTREQ,    0xDFF09C

	.text
	.long	0x00080000
	.long	start

start:
	move.w	#0x7FFF, INTENA
	move.w	#0x7FFF, INTREQ
	move.b	#0x03, 0xBFE201
	move.b	#0x00, 0xBFE001			| overlay off: chip RAM at address 0
	move.l	#soft, 0x64
	clr.l	0x100
	move.w	#0xC004, INTENA			| master and SOFT (level 1)
	lea	INTREQ, %a0
	move.w	#0x8004, %d0
	moveq	#0, %d1
	move.l	#0x7FFF, %d2			| round limit: never reached when the cut works
	move.w	#0x2000, %sr
	move.w	0xDFF006, %d3			| beam position now ...
sync:	move.w	0xDFF006, %d4			| ... and again until a new slice, which has
	cmp.w	%d4, %d3			| the mask at 0 in the context, sees another one
	beq.s	sync
wait:	move.w	%d0, (%a0)			| 8 cycles
	tst.l	%d1				| 4 cycles
	dbne	%d2, wait			| 10 cycles while the handler has not run
	move.l	%d2, 0x104
	.word	0x4E7B
idle:	bra.s	idle

soft:	addq.l	#1, 0x100
	moveq	#1, %d1
	move.w	#0x7FFF, INTENA
	move.w	#0x0004, INTREQ
	rte
