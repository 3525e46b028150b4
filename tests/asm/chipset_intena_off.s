| link: 0xF80000
| Enables VERTB while it is requested, which parks its level for the end of the slice, then
| clears INTENA's master bit at once: the parked level must not come after all.
| 0x104 long: handler entries; 0x10A word: 0x5A5A once the code after the writes has run.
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
	move.l	#vertb, 0x6C
	clr.l	0x104
	move.w	#0x8020, INTREQ			| VERTB requested, not yet enabled
	move.w	#0x2000, %sr
	move.w	0xDFF006, %d2			| beam position now ...
sync:	move.w	0xDFF006, %d1			| ... and again until a new slice, which has
	cmp.w	%d1, %d2			| the mask at 0 in the context, sees another one
	beq.s	sync
	move.w	#0xC020, INTENA			| master and VERTB: level 3 parked
	move.w	#0x4000, INTENA			| master off again
	.rept	40				| well past the end of the shortened slice
	nop
	.endr
	move.w	#0x5A5A, 0x10A
	.word	0x4E7B
idle:	bra.s	idle

vertb:	addq.l	#1, 0x104
	move.w	#0x0020, INTREQ
	rte
