| Boot block of the VORNALI demonstration disk (sectors 0 and 1 of the disk, linked at
| 0x4000 where the boot ROM copies the first sectors of df0).
|
| It is entered at 0x400C with A6 = the system library base and A1 = an I/O request block
| for the boot drive. It loads the main program, which starts at the disk's third sector,
| through the library's DoIO entry (-456(A6)) with read commands: first its first sector,
| whose header gives the program's length, then the whole program. Then it jumps to it.
|
| The main program's header: a branch (4 bytes), "VRNL", its length in bytes.
|
| Chip RAM 0x0C00 receives "BOOT" when the block runs, "FAIL" when what it found is not
| the main program (the screen then turns red and stays so).

	.equ	LOAD_ADDRESS,	0x10000		| where the main program runs
	.equ	LOAD_LIMIT,	0x10000		| its length at most: it ends below its buffers
	.equ	DISK_OFFSET,	0x400		| the main program's place on the disk
	.equ	MARKER,		0x0C00
	.equ	MAIN_MAGIC,	0x56524E4C	| "VRNL"

	.equ	CMD_READ,	2
	.equ	IO_COMMAND,	28
	.equ	IO_LENGTH,	36
	.equ	IO_DATA,	40
	.equ	IO_OFFSET,	44
	.equ	LVO_DOIO,	-456

	.text
	.ascii	"DOS"
	.byte	0
	.long	0				| checksum, made right by the packer
	.long	880				| root block

boot:
	move.w	#0x7FFF, 0xDFF09A		| INTENA: nothing interrupts the loading
	move.l	#0x424F4F54, MARKER		| "BOOT"
	move.l	%a1, %a2			| the request block
	move.l	#512, %d0
	bsr	read				| the header
	cmp.l	#MAIN_MAGIC, LOAD_ADDRESS + 4
	bne	failed
	move.l	LOAD_ADDRESS + 8, %d0
	beq	failed
	cmp.l	#LOAD_LIMIT, %d0
	bhi	failed
	add.l	#511, %d0
	andi.l	#0xFFFFFE00, %d0		| whole sectors
	bsr	read				| the whole program
	cmp.l	#MAIN_MAGIC, LOAD_ADDRESS + 4
	bne	failed
	jmp	LOAD_ADDRESS

| d0 bytes of the program into LOAD_ADDRESS.
read:
	move.l	%a2, %a1
	move.w	#CMD_READ, IO_COMMAND(%a1)
	move.l	%d0, IO_LENGTH(%a1)
	move.l	#LOAD_ADDRESS, IO_DATA(%a1)
	move.l	#DISK_OFFSET, IO_OFFSET(%a1)
	jsr	LVO_DOIO(%a6)
	rts

failed:
	move.l	#0x4641494C, MARKER		| "FAIL"
	move.w	#0x7FFF, 0xDFF096		| all DMA off: only the background colour shows
red:
	move.w	#0x0F00, 0xDFF180
	bra	red
