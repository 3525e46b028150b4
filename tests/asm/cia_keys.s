| link: 0xF80000
| Reads the keyboard through CIA-A's serial port, as the system does: a level 2 handler
| takes each code from SDR, undoes the keyboard's inversion and rotation, stores it in
| chip RAM and answers with the serial-port handshake. The program leaves the run once
| five codes have arrived.

	.equ	CIAA_PRA,  0xBFE001
	.equ	CIAA_DDRA, 0xBFE201
	.equ	CIAA_SDR,  0xBFEC01
	.equ	CIAA_ICR,  0xBFED01
	.equ	CIAA_CRA,  0xBFEE01
	.equ	INTENA,    0xDFF09A
	.equ	INTREQ,    0xDFF09C
	.equ	COUNT,     0x0FFC		| codes received so far (long)
	.equ	CODES,     0x1000		| the codes, one byte each
	.equ	WANTED,    5

	.text
	.long	0x00080000			| reset stack pointer
	.long	start				| reset program counter

start:
	move.w	#0x7FFF, INTENA
	move.w	#0x7FFF, INTREQ
	move.b	#0x03, CIAA_DDRA
	move.b	#0x02, CIAA_PRA			| overlay off: chip RAM at address 0
	clr.l	COUNT
	lea	level2(%pc), %a0
	move.l	%a0, 0x68			| level 2 autovector
	move.b	#0x88, CIAA_ICR			| serial-port interrupt on
	move.w	#0xC008, INTENA			| master enable and PORTS
	move.w	#0x2000, %sr
wait:
	cmp.l	#WANTED, COUNT
	bcs.s	wait
	move.w	#0x2700, %sr
	clr.l	16
	.word	0x4E7B				| leave the run

level2:
	movem.l	%d0/%a0, -(%sp)
	move.b	CIAA_ICR, %d0			| read and clear the interrupt data
	btst	#3, %d0
	beq.s	done
	move.b	CIAA_SDR, %d0
	not.b	%d0
	ror.b	#1, %d0				| key code in bits 0-6, release in bit 7
	lea	CODES, %a0
	adda.l	COUNT, %a0
	move.b	%d0, (%a0)
	addq.l	#1, COUNT
	or.b	#0x40, CIAA_CRA			| handshake: serial port to output ...
	and.b	#0xBF, CIAA_CRA			| ... and back to input
done:
	move.w	#0x0008, INTREQ
	movem.l	(%sp)+, %d0/%a0
	rte
