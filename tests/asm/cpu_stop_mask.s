| link: 0xF80000
| STOP waits for a level above the mask it sets. With VERTB (level 3) and CIA-B's timer A
| (EXTER, level 6) enabled, STOP #$2300 sleeps through the vertical blanks until the timer,
| about four frames on, runs out; STOP #$2700 then sleeps through both for good.
| 0x100 long: level-6 handler entries; 0x104 long: level-6 entries seen right after the
| first STOP; 0x108 word: INTREQR right after it (VERTB requested, never taken);
| 0x10A word: 0x5A5A once past the first STOP; 0x10C word: 0x5A5A once past the second;
| 0x110 long: level-3 handler entries.

	.equ	INTENA,    0xDFF09A
	.equ	INTREQ,    0xDFF09C
	.equ	INTREQR,   0xDFF01E
	.equ	CIAB_TALO, 0xBFD400
	.equ	CIAB_TAHI, 0xBFD500
	.equ	CIAB_ICR,  0xBFDD00
	.equ	CIAB_CRA,  0xBFDE00

	.text
	.long	0x00080000
	.long	start

start:
	move.w	#0x7FFF, INTENA
	move.w	#0x7FFF, INTREQ
	move.b	#0x03, 0xBFE201
	move.b	#0x00, 0xBFE001			| overlay off: chip RAM at address 0
	move.l	#level3, 0x6C
	move.l	#level6, 0x78
	clr.l	0x100
	clr.l	0x110
	move.b	#0x7F, CIAB_ICR
	move.b	#0x81, CIAB_ICR			| timer A interrupt on
	bsr.s	start_timer
	move.w	#0xE020, INTENA			| master, EXTER and VERTB
	stop	#0x2300
	move.l	0x100, 0x104
	move.w	INTREQR, 0x108
	move.w	#0x5A5A, 0x10A

	bsr.s	start_timer
	stop	#0x2700
	move.w	#0x5A5A, 0x10C
	.word	0x4E7B
idle:	bra.s	idle

start_timer:
	move.b	#0xFF, CIAB_TALO
	move.b	#0xFF, CIAB_TAHI
	move.b	#0x19, CIAB_CRA			| load, one-shot, start
	rts

level3:	addq.l	#1, 0x110			| never taken: level 3 stays masked
	move.w	#0x0020, INTREQ
	rte

level6:	addq.l	#1, 0x100
	tst.b	CIAB_ICR
	move.w	#0x2000, INTREQ
	rte
