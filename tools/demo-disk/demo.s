| VORNALI demonstration disk: the main program, loaded by the boot block to 0x10000.
|
| It takes the machine over and shows, every frame:
|   - a copper gradient on the background colour, flowing down the screen, with a
|     raster bar swinging over it (F1-F10 and the other keys choose the gradient);
|   - a 320 x 200 picture in four bitplanes drawn by this program: a woven pattern,
|     the name "VORNALI" and its help lines, and a status line at the bottom;
|   - the mouse pointer (sprite 0) following the mouse; the left button (or Return)
|     changes the picture's colours, the right button the orbs' colours;
|   - a ship (sprite 2) moved by the joystick in port 2 (or the cursor keys); its fire
|     button makes the ship flash and plays a zap on channel 2;
|   - four orbs (sprites 4 to 7) on curves;
|   - blitter work in the fourth bitplane: the plane cleared, one to four bouncing balls
|     (keys 1 to 4) cut in with the A, C and D channels, and a turning square drawn in
|     line mode;
|   - a four-channel tune on the audio DMA (Space switches it off and on); Esc puts the
|     positions and settings back.
|
| Keys come from the CIA-A serial port interrupt (level 2): the code is read from SDR
| and answered with the handshake on CRA's SPMODE bit. Everything else runs in the
| vertical-blank interrupt (level 3); the main loop only waits with STOP.
|
| The state block at chip RAM 0x0C00 (offsets below) is the program's own memory of what
| it shows; it starts with "VRNL" once the program has set the machine up.

	.equ	CUSTOM,		0xDFF000
	.equ	DMACONR,	0x002
	.equ	VPOSR,		0x004
	.equ	VHPOSR,		0x006
	.equ	JOY0DAT,	0x00A
	.equ	JOY1DAT,	0x00C
	.equ	POTGOR,		0x016
	.equ	INTREQR,	0x01E
	.equ	POTGO,		0x034
	.equ	BLTCON0,	0x040
	.equ	BLTCON1,	0x042
	.equ	BLTAFWM,	0x044
	.equ	BLTCPT,		0x048
	.equ	BLTBPT,		0x04C
	.equ	BLTAPTH,	0x050
	.equ	BLTAPTL,	0x052
	.equ	BLTDPT,		0x054
	.equ	BLTSIZE,	0x058
	.equ	BLTCMOD,	0x060
	.equ	BLTBMOD,	0x062
	.equ	BLTAMOD,	0x064
	.equ	BLTDMOD,	0x066
	.equ	BLTBDAT,	0x072
	.equ	BLTADAT,	0x074
	.equ	COP1LC,		0x080
	.equ	COPJMP1,	0x088
	.equ	DIWSTRT,	0x08E
	.equ	DIWSTOP,	0x090
	.equ	DDFSTRT,	0x092
	.equ	DDFSTOP,	0x094
	.equ	DMACON,		0x096
	.equ	INTENA,		0x09A
	.equ	INTREQ,		0x09C
	.equ	ADKCON,		0x09E
	.equ	AUD0LC,		0x0A0
	.equ	AUD0LEN,	0x0A4
	.equ	AUD0PER,	0x0A6
	.equ	AUD0VOL,	0x0A8
	.equ	AUD_STEP,	0x010
	.equ	BPL1PTH,	0x0E0
	.equ	BPLCON0,	0x100
	.equ	BPLCON1,	0x102
	.equ	BPLCON2,	0x104
	.equ	BPL1MOD,	0x108
	.equ	BPL2MOD,	0x10A
	.equ	SPR0PTH,	0x120
	.equ	COLOR00,	0x180

	.equ	CIAA_PRA,	0xBFE001
	.equ	CIAA_SDR,	0xBFEC01
	.equ	CIAA_ICR,	0xBFED01
	.equ	CIAA_CRA,	0xBFEE01
	.equ	CIAB_ICR,	0xBFDD00

| Chip RAM used by the program.
	.equ	STATE,		0x0C00
	.equ	PLANES,		0x20000		| four planes of 40 x 200 bytes
	.equ	PLANE_SIZE,	0x2000
	.equ	PLANE_BYTES,	8000
	.equ	ROW_BYTES,	40
	.equ	PLANE0,		PLANES
	.equ	PLANE3,		PLANES + 3 * PLANE_SIZE
	.equ	COPPER,		0x28000
	.equ	COP_COLOURS,	COPPER + 132	| MOVEs of COLOR01 to COLOR31
	.equ	COP_GRADIENT,	COPPER + 256	| WAIT + MOVE COLOR00 per gradient line
	.equ	GRAD_FIRST,	42		| first line of the gradient (first shown line)
	.equ	GRAD_LINES,	214		| lines 42 to 255
	.equ	SPRITES,	0x29000		| one 256-byte block per sprite
	.equ	NULL_SPRITE,	SPRITES + 0x800
	.equ	GRADTAB,	0x29A00		| 64 colours of the current gradient
	.equ	SINE,		0x29B00		| 256 signed bytes, amplitude 127
	.equ	BALLSHAPE,	0x29C00		| 32 lines of two words
	.equ	WAVES,		0x2A000
	.equ	SQUARE32,	WAVES
	.equ	TRIANGLE32,	WAVES + 0x20
	.equ	PULSE16,	WAVES + 0x40
	.equ	NOISE,		WAVES + 0x100	| 1024 bytes
	.equ	NOISE_BYTES,	1024
	.equ	SSP_TOP,	0x7F000
	.equ	STATUS_TOP,	186		| first line of the status strip
	.equ	STATUS_Y,	189		| top of the status text
	.equ	STATUS_COL,	1		| its first column

| The state block.
	.equ	S_MAGIC,	0	| long "VRNL"
	.equ	S_FRAMES,	4	| long: vertical blanks served
	.equ	S_KEYS,		8	| long: key codes taken (downs and ups)
	.equ	S_LASTKEY,	12	| word: last code, bit 7 set for a release; 0xFFFF none
	.equ	S_GRAD,		14	| word: gradient 0 to 9
	.equ	S_MOUSEX,	16	| word: pointer x, 0 to 319
	.equ	S_MOUSEY,	18	| word: pointer y, 0 to 199
	.equ	S_SHIPX,	20	| word: ship x, 0 to 304
	.equ	S_SHIPY,	22	| word: ship y, 0 to 187
	.equ	S_PICPAL,	24	| word: picture colours 0 to 3
	.equ	S_MUSIC,	26	| word: 1 while the tune plays
	.equ	S_BALLS,	28	| word: balls, 1 to 4
	.equ	S_ROW,		30	| word: song row, 0 to 127
	.equ	S_BUTTONS,	32	| word: held now: bit 0 left, bit 1 right, bit 2 fire
	.equ	S_RESTARTS,	34	| word: unexpected exceptions (each restarts the program)
	.equ	S_JOYLAST,	36	| word: JOY0DAT at the previous frame
	.equ	S_ORBPAL,	38	| word: orb colours 0 or 1
	.equ	S_TICK,		40	| word: frames left in the current song row
	.equ	S_SFX,		42	| word: frames left of the zap
	.equ	S_KEYHEAD,	44	| word: key ring write index (level 2)
	.equ	S_KEYTAIL,	46	| word: key ring read index (frame work)
	.equ	S_KEYRING,	48	| 16 bytes
	.equ	S_BALL,		64	| 4 x (x, y, dx, dy) words
	.equ	S_CHAN,		96	| 4 x (volume, decay, floor, spare) words
	.equ	S_SHOWN,	128	| words: key, balls, music as the status line shows them
	.equ	S_ANGLE,	136	| word: the square's angle
	.equ	S_SFXPER,	138	| word: the zap's period
	.equ	S_BLITS,	140	| long: blits started
	.equ	S_WORKLINE,	144	| word: the line at which the last frame's work ended
	.equ	S_BLITLINE,	146	| word: the line at which its blitter work ended
	.equ	S_SIZE,		148

	.equ	MAGIC,		0x56524E4C	| "VRNL"

	.text
_start:
	bra.w	entry				| the header the boot block reads:
	.long	MAGIC				| "VRNL"
	.long	program_end - _start		| the program's length in bytes

entry:
	move.w	#0x7FFF, CUSTOM + INTENA
	move.l	#supervisor, 0x80		| TRAP #0 leads on in supervisor mode
	trap	#0
supervisor:
restart:
	move.w	#0x2700, %sr
	lea	SSP_TOP, %sp
	lea	CUSTOM, %a6
	lea	STATE, %a5
	bsr	init_machine
	move.w	#0x2000, %sr			| interrupts on
idle:
	stop	#0x2000
	bra	idle

| Any exception that should not happen restarts the program from scratch.
fatal:
	addq.w	#1, STATE + S_RESTARTS
	bra	restart

| Interrupt levels the program does not use: acknowledge and return.
other_irq:
	move.w	#0x3FD7, CUSTOM + INTREQ	| all but VERTB and PORTS
just_rte:
	rte

| ---------------------------------------------------------------------------------------
| Set-up
| ---------------------------------------------------------------------------------------

init_machine:
	move.w	#0x7FFF, INTENA(%a6)
	move.w	#0x7FFF, INTREQ(%a6)
	move.w	#0x7FFF, DMACON(%a6)
	move.w	#0x00FF, ADKCON(%a6)		| no audio modulation
	moveq	#3, %d0
	lea	AUD0VOL(%a6), %a0
1:	clr.w	(%a0)
	lea	AUD_STEP(%a0), %a0
	dbf	%d0, 1b
	move.w	#0xFF00, POTGO(%a6)		| mouse button lines as inputs with pull-ups

	| CIA-A: only the keyboard's serial port interrupts; CIA-B: nothing.
	move.b	#0x7F, CIAA_ICR
	move.b	#0x7F, CIAB_ICR
	tst.b	CIAA_ICR
	tst.b	CIAB_ICR
	andi.b	#0xBF, CIAA_CRA			| serial port as input
	move.b	#0x88, CIAA_ICR

	bsr	set_vectors
	bsr	clear_state
	bsr	build_tables
	bsr	build_gradient
	bsr	clear_planes
	bsr	build_copper_list
	bsr	build_sprites
	bsr	build_ball
	bsr	move_sprites
	bsr	update_copper
	| The screen shows (gradient and sprites) while the picture is being drawn.
	move.l	#COPPER, COP1LC(%a6)
	move.w	#0x83A0, DMACON(%a6)		| bitplanes, copper, sprites
	move.w	%d0, COPJMP1(%a6)
	bsr	draw_picture
	bsr	update_status
	bsr	build_waves
	bsr	start_audio
	move.w	#0x804F, DMACON(%a6)		| the blitter and the four audio channels
	move.w	#0x7FFF, INTREQ(%a6)
	move.w	#0xC028, INTENA(%a6)		| VERTB and PORTS
	move.l	#MAGIC, S_MAGIC(%a5)
	rts

| Exception vectors 2 to 47: the program's own handlers for everything.
set_vectors:
	lea	0x08, %a0
	move.l	#fatal, %d0
	moveq	#46 - 1, %d1
1:	move.l	%d0, (%a0)+
	dbf	%d1, 1b
	move.l	#just_rte, 0x60			| spurious interrupt
	move.l	#other_irq, 0x64		| level 1
	move.l	#level2, 0x68			| keyboard
	move.l	#level3, 0x6C			| vertical blank
	move.l	#other_irq, 0x70		| levels 4 to 6
	move.l	#other_irq, 0x74
	move.l	#other_irq, 0x78
	move.l	#just_rte, 0x7C			| level 7
	rts

| Clears the state block, keeping the restart count, and sets the starting values.
clear_state:
	move.w	S_RESTARTS(%a5), %d1
	move.l	%a5, %a0
	move.w	#S_SIZE / 2 - 1, %d0
1:	clr.w	(%a0)+
	dbf	%d0, 1b
	move.w	%d1, S_RESTARTS(%a5)
	move.w	#0xFFFF, S_LASTKEY(%a5)
	move.w	#0xFFFF, S_SHOWN(%a5)
	move.w	#1, S_MUSIC(%a5)
	move.w	JOY0DAT(%a6), S_JOYLAST(%a5)
	bra	reset_positions

| Positions and settings as at the start (also the Esc key).
reset_positions:
	move.w	#160, S_MOUSEX(%a5)
	move.w	#100, S_MOUSEY(%a5)
	move.w	#152, S_SHIPX(%a5)
	move.w	#160, S_SHIPY(%a5)
	move.w	#2, S_BALLS(%a5)
	clr.w	S_GRAD(%a5)
	clr.w	S_PICPAL(%a5)
	clr.w	S_ORBPAL(%a5)
	lea	S_BALL(%a5), %a0
	lea	ball_starts, %a1
	moveq	#4 * 4 - 1, %d0
1:	move.w	(%a1)+, (%a0)+
	dbf	%d0, 1b
	rts

| A sine table of 256 signed bytes (a parabola per half wave, amplitude 127).
build_tables:
	lea	SINE, %a0
	moveq	#0, %d0
1:	move.w	%d0, %d1
	andi.w	#127, %d1
	moveq	#0, %d2
	move.w	#128, %d2
	sub.w	%d1, %d2
	mulu	%d1, %d2			| i * (128 - i), at most 4096
	lsr.w	#5, %d2
	cmp.w	#127, %d2
	bls	2f
	moveq	#127, %d2
2:	btst	#7, %d0
	beq	3f
	neg.w	%d2
3:	move.b	%d2, (%a0)+
	addq.w	#1, %d0
	cmp.w	#256, %d0
	bne	1b
	rts

| ---------------------------------------------------------------------------------------
| Interrupts
| ---------------------------------------------------------------------------------------

| Level 2: a key from the keyboard through CIA-A's serial port.
level2:
	movem.l	%d0-%d2/%a0, -(%sp)
	move.b	CIAA_ICR, %d0			| read and clear the CIA's interrupt data
	btst	#3, %d0
	beq	3f
	move.b	CIAA_SDR, %d1
	ori.b	#0x40, CIAA_CRA			| handshake: serial port to output ...
	not.b	%d1
	ror.b	#1, %d1				| key code in bits 0-6, release in bit 7
	lea	STATE, %a0
	move.w	S_KEYHEAD(%a0), %d2
	andi.w	#15, %d2
	move.b	%d1, S_KEYRING(%a0, %d2.w)	| the slot at the write index is free
	addq.w	#1, %d2
	andi.w	#15, %d2
	cmp.w	S_KEYTAIL(%a0), %d2
	beq	1f				| ring full: the key is dropped
	move.w	%d2, S_KEYHEAD(%a0)
1:	moveq	#2, %d2				| ... held for about two lines ...
2:	move.b	CUSTOM + VHPOSR, %d0
	move.w	#400, %d1
4:	cmp.b	CUSTOM + VHPOSR, %d0
	dbne	%d1, 4b
	subq.w	#1, %d2
	bne	2b
	andi.b	#0xBF, CIAA_CRA			| ... and back to input
3:	move.w	#0x0008, CUSTOM + INTREQ
	movem.l	(%sp)+, %d0-%d2/%a0
	rte

| Level 3: the vertical blank runs the frame's work.
level3:
	movem.l	%d0-%d7/%a0-%a6, -(%sp)
	lea	CUSTOM, %a6
	lea	STATE, %a5
	move.w	INTREQR(%a6), %d0
	move.w	#0x0070, INTREQ(%a6)		| COPER, VERTB, BLIT
	btst	#5, %d0
	beq	1f
	bsr	frame_work
1:	movem.l	(%sp)+, %d0-%d7/%a0-%a6
	rte

| The frame's work, from line 0 on: the sprites before their DMA takes their control
| words on line 25, the blitter's plane before the first picture line (44), the
| gradient faster than the beam runs down the list.
frame_work:
	addq.l	#1, S_FRAMES(%a5)
	bsr	read_mouse
	bsr	read_joystick
	bsr	read_buttons
	bsr	move_sprites
	bsr	blitter_animation
	bsr	beam_line
	move.w	%d0, S_BLITLINE(%a5)
	bsr	update_copper
	bsr	take_keys
	bsr	music_tick
	bsr	update_status
	bsr	beam_line
	move.w	%d0, S_WORKLINE(%a5)
	rts

| The line the beam is on, in d0.
beam_line:
	move.l	VPOSR(%a6), %d0
	lsr.l	#8, %d0
	andi.w	#0x1FF, %d0
	rts

| ---------------------------------------------------------------------------------------
| Input
| ---------------------------------------------------------------------------------------

| Clamps a word register to lo..hi (signed).
	.macro	CLAMP reg, lo, hi
	cmp.w	#\lo, \reg
	bge	.Llo\@
	move.w	#\lo, \reg
.Llo\@:
	cmp.w	#\hi, \reg
	ble	.Lhi\@
	move.w	#\hi, \reg
.Lhi\@:
	.endm

| The mouse in port 1: the counters' change since the last frame moves the pointer.
read_mouse:
	move.w	JOY0DAT(%a6), %d0
	move.w	S_JOYLAST(%a5), %d1
	move.w	%d0, S_JOYLAST(%a5)
	move.b	%d0, %d2
	sub.b	%d1, %d2
	ext.w	%d2
	add.w	S_MOUSEX(%a5), %d2
	CLAMP	%d2, 0, 319
	move.w	%d2, S_MOUSEX(%a5)
	lsr.w	#8, %d0
	lsr.w	#8, %d1
	sub.b	%d1, %d0
	ext.w	%d0
	add.w	S_MOUSEY(%a5), %d0
	CLAMP	%d0, 0, 199
	move.w	%d0, S_MOUSEY(%a5)
	rts

| The joystick in port 2 moves the ship two pixels a frame.
read_joystick:
	move.w	JOY1DAT(%a6), %d0
	move.w	%d0, %d1
	lsr.w	#1, %d1
	eor.w	%d0, %d1			| bit 0 down, bit 8 up
	move.w	S_SHIPX(%a5), %d2
	move.w	S_SHIPY(%a5), %d3
	btst	#1, %d0
	beq	1f
	addq.w	#2, %d2				| right
1:	btst	#9, %d0
	beq	2f
	subq.w	#2, %d2				| left
2:	btst	#0, %d1
	beq	3f
	addq.w	#2, %d3				| down
3:	btst	#8, %d1
	beq	4f
	subq.w	#2, %d3				| up
4:	CLAMP	%d2, 0, 304
	CLAMP	%d3, 0, 187
	move.w	%d2, S_SHIPX(%a5)
	move.w	%d3, S_SHIPY(%a5)
	rts

| Mouse buttons and fire: a new press of the left button changes the picture's colours,
| of the right one the orbs' colours; fire starts the zap.
read_buttons:
	moveq	#0, %d1
	move.b	CIAA_PRA, %d0
	btst	#6, %d0
	bne	1f
	bset	#0, %d1				| left mouse button
1:	btst	#7, %d0
	bne	2f
	bset	#2, %d1				| fire in port 2
2:	move.w	POTGOR(%a6), %d0
	btst	#10, %d0
	bne	3f
	bset	#1, %d1				| right mouse button
3:	move.w	S_BUTTONS(%a5), %d2
	move.w	%d1, S_BUTTONS(%a5)
	not.w	%d2
	and.w	%d1, %d2			| newly pressed
	btst	#0, %d2
	beq	4f
	bsr	next_picture_colours
4:	btst	#1, %d2
	beq	5f
	eori.w	#1, S_ORBPAL(%a5)
5:	btst	#2, %d2
	beq	6f
	bsr	start_zap
6:	rts

next_picture_colours:
	move.w	S_PICPAL(%a5), %d0
	addq.w	#1, %d0
	andi.w	#3, %d0
	move.w	%d0, S_PICPAL(%a5)
	rts

| Keys waiting in the ring, oldest first.
take_keys:
	move.w	S_KEYTAIL(%a5), %d0
1:	andi.w	#15, %d0
	cmp.w	S_KEYHEAD(%a5), %d0
	beq	2f
	moveq	#0, %d1
	move.b	S_KEYRING(%a5, %d0.w), %d1
	addq.w	#1, %d0
	move.w	%d0, -(%sp)
	bsr	handle_key
	move.w	(%sp)+, %d0
	bra	1b
2:	move.w	%d0, S_KEYTAIL(%a5)
	rts

| One key code in d1 (bit 7 set for a release).
handle_key:
	andi.w	#0xFF, %d1
	moveq	#0, %d2
	move.b	%d1, %d2
	andi.w	#0x7F, %d2
	cmp.w	#0x78, %d2			| the keyboard's own codes (reset warning,
	bcc	9f				| power-up stream, errors) are no keys
	addq.l	#1, S_KEYS(%a5)
	move.w	%d1, S_LASTKEY(%a5)
	btst	#7, %d1
	bne	9f				| releases change nothing else
	cmp.w	#0x50, %d2
	bcs	1f
	cmp.w	#0x59, %d2
	bhi	1f
	sub.w	#0x50, %d2			| F1 to F10: gradient 0 to 9
	move.w	%d2, S_GRAD(%a5)
	bra	build_gradient
1:	cmp.w	#0x40, %d2			| Space: tune off or on
	bne	2f
	eori.w	#1, S_MUSIC(%a5)
	rts
2:	cmp.w	#0x44, %d2			| Return: picture colours
	beq	next_picture_colours
	cmp.w	#0x45, %d2			| Esc: back to the start
	bne	3f
	bsr	reset_positions
	bra	build_gradient
3:	cmp.w	#0x01, %d2			| 1 to 4: that many balls
	bcs	4f
	cmp.w	#0x04, %d2
	bhi	4f
	move.w	%d2, S_BALLS(%a5)
	rts
4:	cmp.w	#0x4C, %d2			| cursor keys move the ship
	bcs	6f
	cmp.w	#0x4F, %d2
	bhi	6f
	sub.w	#0x4C, %d2
	add.w	%d2, %d2
	add.w	%d2, %d2
	lea	cursor_steps, %a0
	move.w	S_SHIPX(%a5), %d3
	add.w	2(%a0, %d2.w), %d3
	CLAMP	%d3, 0, 304
	move.w	%d3, S_SHIPX(%a5)
	move.w	S_SHIPY(%a5), %d3
	add.w	0(%a0, %d2.w), %d3
	CLAMP	%d3, 0, 187
	move.w	%d3, S_SHIPY(%a5)
9:	rts
6:	divu	#10, %d2			| any other key: gradient by its code
	swap	%d2
	move.w	%d2, S_GRAD(%a5)
	bra	build_gradient

	.include "demo_video.s"
	.include "demo_sound.s"
	.include "demo_data.s"
