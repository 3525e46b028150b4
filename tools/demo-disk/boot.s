| Boot block of the VORNALI demonstration disk (sectors 0 and 1 of the disk, linked at
| 0x4000 where the boot ROM copies the first sectors of df0).
|
| It is entered at 0x400C with A6 = the system library base and A1 = an I/O request block
| for the boot drive. It loads the main program from the disk through the library's
| DoIO entry (-456(A6)) with a read command and jumps to it. The packer writes the main
| program's length in bytes (whole sectors) into the last long of this block; the main
| program starts at the disk's third sector.
|
| Chip RAM 0x0C00 receives "BOOT" when the block runs, "FAIL" when what it loaded is not
| the main program (the screen then turns red and stays so).

	.equ	LOAD_ADDRESS,	0x10000		| where the main program runs
	.equ	DISK_OFFSET,	0x400		| the main program's place on the disk
	.equ	BLOCK_BASE,	0x4000		| where this block runs
	.equ	LENGTH_LONG,	BLOCK_BASE + 1020	| written by the packer
	.equ	MARKER,		0x0C00
	.equ	MAIN_MAGIC,	0x56524E4C	| "VRNL", the main program's second long

	.equ	CMD_READ,	2
	.equ	IO_COMMAND,	28
	.equ	IO_LENGTH,	36
	.equ	IO_DATA,	40
	.equ	IO_OFFSET,	44
	.equ	LVO_DOIO,	-456

	.text
	.ascii	"DOS"
	.byte	0
	.long	0				| checksum, filled in by the packer
	.long	880				| root block

boot:
	move.w	#0x7FFF, 0xDFF09A		| INTENA: nothing interrupts the loading
	move.l	#0x424F4F54, MARKER		| "BOOT"
	move.l	LENGTH_LONG, %d0
	beq	failed
	cmp.l	#0x10000, %d0			| the program ends below its buffers
	bhi	failed
	move.w	#CMD_READ, IO_COMMAND(%a1)
	move.l	%d0, IO_LENGTH(%a1)
	move.l	#LOAD_ADDRESS, IO_DATA(%a1)
	move.l	#DISK_OFFSET, IO_OFFSET(%a1)
	jsr	LVO_DOIO(%a6)
	cmp.l	#MAIN_MAGIC, LOAD_ADDRESS + 4
	bne	failed
	jmp	LOAD_ADDRESS

failed:
	move.l	#0x4641494C, MARKER		| "FAIL"
	move.w	#0x7FFF, 0xDFF096		| all DMA off: only the background colour shows
red:
	move.w	#0x0F00, 0xDFF180
	bra	red
