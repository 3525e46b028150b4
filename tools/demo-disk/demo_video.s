| The demo's picture, copper list, sprites and blitter work (part of demo.s).

| ---------------------------------------------------------------------------------------
| The picture
| ---------------------------------------------------------------------------------------

| The four planes cleared.
clear_planes:
	lea	PLANES, %a0
	move.w	#4 * PLANE_SIZE / 4 - 1, %d0
1:	clr.l	(%a0)+
	dbf	%d0, 1b
	rts

| The woven pattern in planes 0 and 1 (colours 0 to 3, colour 0
| letting the gradient through), the status strip in colour 6, then the texts.
draw_picture:
	lea	PLANE0, %a0
	moveq	#0, %d1
2:	move.w	%d1, %d2
	andi.w	#15, %d2
	move.w	#0xFF00, %d3
	rol.w	%d2, %d3			| stripes one way in plane 0 ...
	move.w	#0xFF00, %d4
	ror.w	%d2, %d4			| ... and the other way in plane 1
	btst	#5, %d1
	beq	3f
	not.w	%d4				| the weave turns every 32 lines
3:	moveq	#ROW_BYTES / 2 - 1, %d0
4:	move.w	%d3, (%a0)
	move.w	%d4, PLANE_SIZE(%a0)
	addq.l	#2, %a0
	dbf	%d0, 4b
	addq.w	#1, %d1
	cmp.w	#STATUS_TOP, %d1
	bne	2b
	lea	PLANE0 + STATUS_TOP * ROW_BYTES, %a0
	move.w	#(200 - STATUS_TOP) * ROW_BYTES / 2 - 1, %d0
5:	move.w	#0xFFFF, PLANE_SIZE(%a0)
	move.w	#0xFFFF, 2 * PLANE_SIZE(%a0)
	addq.l	#2, %a0
	dbf	%d0, 5b
	lea	picture_texts, %a3
6:	move.w	(%a3)+, %d0			| x, or -1 after the last text
	bmi	7f
	move.w	(%a3)+, %d1			| y
	move.w	(%a3)+, %d5			| scale
	move.w	(%a3)+, %d2			| colour
	move.l	(%a3)+, %a1			| the text
	bsr	draw_text
	bra	6b
7:	rts

| draw_text: a1 a zero-terminated text, d0 x, d1 y, d2 colour (0 to 7), d5 scale.
| Keeps every register but a1, which ends after the text.
draw_text:
	movem.l	%d0/%d7/%a2, -(%sp)
1:	moveq	#0, %d7
	move.b	(%a1)+, %d7
	beq	2f
	bsr	glyph_of
	bsr	draw_glyph
	move.w	%d5, %d7
	lsl.w	#3, %d7
	add.w	%d7, %d0
	bra	1b
2:	movem.l	(%sp)+, %d0/%d7/%a2
	rts

| glyph_of: the character in d7 to its glyph in a2 (unknown characters are blank).
| Changes d7.
glyph_of:
	cmp.b	#'A', %d7
	bcs	1f
	cmp.b	#'Z', %d7
	bhi	1f
	sub.b	#'A' - 1, %d7
	bra	5f
1:	cmp.b	#'0', %d7
	bcs	2f
	cmp.b	#'9', %d7
	bhi	2f
	sub.b	#'0' - 27, %d7
	bra	5f
2:	cmp.b	#'-', %d7
	bne	3f
	moveq	#37, %d7
	bra	5f
3:	cmp.b	#'.', %d7
	bne	4f
	moveq	#38, %d7
	bra	5f
4:	moveq	#0, %d7
5:	andi.w	#0x3F, %d7
	lsl.w	#3, %d7
	lea	font, %a2
	adda.w	%d7, %a2
	rts

| draw_glyph: a2 glyph, d0 x, d1 y, d2 colour, d5 scale; keeps every register.
draw_glyph:
	movem.l	%d0-%d1/%d3-%d6/%a2, -(%sp)
	moveq	#7, %d6
1:	move.b	(%a2)+, %d3
	move.w	2(%sp), %d0			| the glyph's left edge (saved d0)
	moveq	#7, %d4
2:	add.b	%d3, %d3
	bcc	3f
	bsr	plot_block
3:	add.w	%d5, %d0
	dbf	%d4, 2b
	add.w	%d5, %d1
	dbf	%d6, 1b
	movem.l	(%sp)+, %d0-%d1/%d3-%d6/%a2
	rts

| plot_block: a d5 x d5 square of colour d2 at d0, d1; keeps every register.
plot_block:
	movem.l	%d0-%d1/%d6-%d7, -(%sp)
	move.w	%d5, %d6
	subq.w	#1, %d6
1:	move.w	2(%sp), %d0
	move.w	%d5, %d7
	subq.w	#1, %d7
2:	bsr	plot
	addq.w	#1, %d0
	dbf	%d7, 2b
	addq.w	#1, %d1
	dbf	%d6, 1b
	movem.l	(%sp)+, %d0-%d1/%d6-%d7
	rts

| plot: one pixel of colour d2 (planes 0 to 2) at d0, d1; nothing outside the picture.
| Keeps every register.
plot:
	cmp.w	#320, %d0
	bcc	9f
	cmp.w	#200, %d1
	bcc	9f
	movem.l	%d3-%d4/%a0, -(%sp)
	move.w	%d1, %d3
	lsl.w	#3, %d3
	move.w	%d3, %d4
	lsl.w	#2, %d4
	add.w	%d4, %d3			| 40 y
	move.w	%d0, %d4
	lsr.w	#3, %d4
	add.w	%d4, %d3
	lea	PLANE0, %a0
	adda.w	%d3, %a0
	move.w	%d0, %d4
	not.w	%d4
	andi.w	#7, %d4				| bit 7 is the left pixel of a byte
	btst	#0, %d2
	beq	1f
	bset	%d4, (%a0)
	bra	2f
1:	bclr	%d4, (%a0)
2:	btst	#1, %d2
	beq	3f
	bset	%d4, PLANE_SIZE(%a0)
	bra	4f
3:	bclr	%d4, PLANE_SIZE(%a0)
4:	btst	#2, %d2
	beq	5f
	bset	%d4, 2 * PLANE_SIZE(%a0)
	bra	6f
5:	bclr	%d4, 2 * PLANE_SIZE(%a0)
6:	movem.l	(%sp)+, %d3-%d4/%a0
9:	rts

| The status line: the last key code, the ball count and the tune's state, redrawn when
| one of them changed.
update_status:
	move.w	S_LASTKEY(%a5), %d0
	move.w	S_BALLS(%a5), %d1
	move.w	S_MUSIC(%a5), %d2
	cmp.w	S_SHOWN(%a5), %d0
	bne	1f
	cmp.w	S_SHOWN + 2(%a5), %d1
	bne	1f
	cmp.w	S_SHOWN + 4(%a5), %d2
	beq	9f
1:	movem.w	%d0-%d2, S_SHOWN(%a5)
	lea	status_template, %a1
	moveq	#STATUS_COL, %d0
2:	moveq	#0, %d7
	move.b	(%a1)+, %d7
	beq	3f
	bsr	draw_cell
	addq.w	#1, %d0
	bra	2b
3:	move.w	S_SHOWN(%a5), %d1
	cmp.w	#0xFFFF, %d1
	beq	4f				| no key yet: "--"
	moveq	#STATUS_COL + 4, %d0
	move.w	%d1, %d7
	lsr.w	#4, %d7
	bsr	hex_cell
	moveq	#STATUS_COL + 5, %d0
	move.w	%d1, %d7
	bsr	hex_cell
4:	moveq	#STATUS_COL + 14, %d0
	moveq	#'0', %d7
	add.w	S_SHOWN + 2(%a5), %d7
	bsr	draw_cell
	tst.w	S_SHOWN + 4(%a5)
	bne	9f
	lea	off_text, %a1
	moveq	#STATUS_COL + 23, %d0
5:	moveq	#0, %d7
	move.b	(%a1)+, %d7
	beq	9f
	bsr	draw_cell
	addq.w	#1, %d0
	bra	5b
9:	rts

hex_cell:
	andi.w	#15, %d7
	cmp.w	#10, %d7
	bcs	1f
	add.w	#'A' - 10 - '0', %d7
1:	add.w	#'0', %d7
	| falls through

| draw_cell: character d7 into status column d0 (plane 0 over the strip); keeps d0-d6.
draw_cell:
	movem.l	%d0-%d1/%a0/%a2, -(%sp)
	bsr	glyph_of
	cmp.w	#ROW_BYTES, %d0
	bcc	2f
	lea	PLANE0 + STATUS_Y * ROW_BYTES, %a0
	adda.w	%d0, %a0
	moveq	#7, %d1
1:	move.b	(%a2)+, (%a0)
	lea	ROW_BYTES(%a0), %a0
	dbf	%d1, 1b
2:	movem.l	(%sp)+, %d0-%d1/%a0/%a2
	rts

| ---------------------------------------------------------------------------------------
| The copper list
| ---------------------------------------------------------------------------------------

| Plane and sprite pointers, the display set-up, COLOR01 to COLOR31 (their values are
| written every frame), then a WAIT and a COLOR00 MOVE for every gradient line.
build_copper_list:
	lea	COPPER, %a0
	move.l	#PLANES, %d0
	move.w	#BPL1PTH, %d1
	moveq	#4 - 1, %d2
1:	bsr	copper_pointer
	add.l	#PLANE_SIZE, %d0
	dbf	%d2, 1b
	lea	sprite_blocks, %a1
	move.w	#SPR0PTH, %d1
	moveq	#8 - 1, %d2
2:	move.l	(%a1)+, %d0
	bsr	copper_pointer
	dbf	%d2, 2b
	lea	copper_setup, %a1
	moveq	#9 - 1, %d2
3:	move.l	(%a1)+, (%a0)+
	dbf	%d2, 3b
	cmpa.l	#COP_COLOURS, %a0		| the frame work writes at fixed places
	bne	fatal
	move.w	#COLOR00 + 2, %d1
	moveq	#31 - 1, %d2
4:	move.w	%d1, (%a0)+
	clr.w	(%a0)+
	addq.w	#2, %d1
	dbf	%d2, 4b
	move.w	#GRAD_FIRST, %d1
	move.w	#GRAD_LINES - 1, %d2
5:	move.w	%d1, %d0
	lsl.w	#8, %d0
	ori.w	#0x07, %d0
	move.w	%d0, (%a0)+			| WAIT line, colour clock 6
	move.w	#0xFFFE, (%a0)+
	move.w	#COLOR00, (%a0)+
	clr.w	(%a0)+
	addq.w	#1, %d1
	dbf	%d2, 5b
	move.l	#0xFFFFFFFE, (%a0)+		| the end of the list
	rts

| Two MOVEs that load the pointer register pair d1 with d0; d1 steps past the pair.
copper_pointer:
	move.w	%d1, (%a0)+
	swap	%d0
	move.w	%d0, (%a0)+
	swap	%d0
	addq.w	#2, %d1
	move.w	%d1, (%a0)+
	move.w	%d0, (%a0)+
	addq.w	#2, %d1
	rts

| The 64 colours of the gradient chosen by S_GRAD: four key colours, each blended into
| the next over 16 steps, round in a circle so the gradient can flow.
build_gradient:
	movem.l	%d0-%d7/%a0-%a1, -(%sp)
	move.w	S_GRAD(%a5), %d0
	cmp.w	#9, %d0
	bls	1f
	moveq	#0, %d0
	move.w	%d0, S_GRAD(%a5)
1:	lsl.w	#3, %d0
	lea	gradient_keys, %a1
	adda.w	%d0, %a1
	lea	GRADTAB, %a0
	moveq	#0, %d7				| key 0 to 3
2:	move.w	%d7, %d0
	add.w	%d0, %d0
	move.w	0(%a1, %d0.w), %d2		| from
	move.w	%d7, %d0
	addq.w	#1, %d0
	andi.w	#3, %d0
	add.w	%d0, %d0
	move.w	0(%a1, %d0.w), %d3		| to
	moveq	#0, %d6				| step 0 to 15
3:	moveq	#0, %d5
	moveq	#8, %d4				| red, green, blue
4:	move.w	%d2, %d0
	lsr.w	%d4, %d0
	andi.w	#15, %d0
	move.w	%d3, %d1
	lsr.w	%d4, %d1
	andi.w	#15, %d1
	sub.w	%d0, %d1
	muls	%d6, %d1
	asr.w	#4, %d1
	add.w	%d1, %d0
	andi.w	#15, %d0
	lsl.w	%d4, %d0
	or.w	%d0, %d5
	subq.w	#4, %d4
	bpl	4b
	move.w	%d5, (%a0)+
	addq.w	#1, %d6
	cmp.w	#16, %d6
	bne	3b
	addq.w	#1, %d7
	cmp.w	#4, %d7
	bne	2b
	movem.l	(%sp)+, %d0-%d7/%a0-%a1
	rts

| Every frame: the colours of the picture and the sprites, and the gradient lines, with
| the gradient flowing down and the raster bar swinging.
update_copper:
	lea	COP_COLOURS + 2, %a0
	lea	picture_palettes, %a1
	move.w	S_PICPAL(%a5), %d0
	andi.w	#3, %d0
	mulu	#15 * 2, %d0
	adda.w	%d0, %a1
	moveq	#15 - 1, %d1
1:	move.w	(%a1)+, (%a0)
	addq.l	#4, %a0
	dbf	%d1, 1b
	lea	sprite_palettes, %a1
	move.w	S_ORBPAL(%a5), %d0
	andi.w	#1, %d0
	lsl.w	#5, %d0
	adda.w	%d0, %a1
	moveq	#16 - 1, %d1
2:	move.w	(%a1)+, (%a0)
	addq.l	#4, %a0
	dbf	%d1, 2b
	btst	#2, S_BUTTONS + 1(%a5)
	beq	3f
	btst	#2, S_FRAMES + 3(%a5)
	beq	3f
	move.w	#0x0F40, COP_COLOURS + 21 * 4 + 2	| the ship flashes while fire is held
	move.w	#0x0FFF, COP_COLOURS + 22 * 4 + 2
3:	lea	COP_GRADIENT + 6, %a0
	lea	GRADTAB, %a1
	lea	bar_colours, %a2
	lea	SINE, %a3
	move.w	S_FRAMES + 2(%a5), %d4
	move.w	%d4, %d5
	lsr.w	#1, %d4				| the flow
	add.w	%d5, %d5
	andi.w	#255, %d5
	move.b	0(%a3, %d5.w), %d5
	ext.w	%d5
	muls	#96, %d5
	asr.l	#7, %d5
	add.w	#107, %d5			| the bar's middle line
	moveq	#0, %d1
	move.w	#GRAD_LINES - 1, %d2
4:	move.w	%d1, %d0
	sub.w	%d5, %d0
	bpl	5f
	neg.w	%d0
5:	cmp.w	#8, %d0
	bcc	6f
	add.w	%d0, %d0
	move.w	0(%a2, %d0.w), (%a0)
	bra	7f
6:	move.w	%d1, %d0
	lsr.w	#1, %d0
	sub.w	%d4, %d0
	andi.w	#63, %d0
	add.w	%d0, %d0
	move.w	0(%a1, %d0.w), (%a0)
7:	addq.l	#8, %a0
	addq.w	#1, %d1
	dbf	%d2, 4b
	rts

| ---------------------------------------------------------------------------------------
| Sprites
| ---------------------------------------------------------------------------------------

build_sprites:
	lea	SPRITES, %a0
	move.w	#0x900 / 4 - 1, %d0
1:	clr.l	(%a0)+
	dbf	%d0, 1b
	lea	SPRITES + 4, %a0
	lea	pointer_art, %a1
	moveq	#POINTER_ART_HEIGHT - 1, %d0
	bsr	copy_longs
	lea	SPRITES + 0x204, %a0
	lea	ship_art, %a1
	moveq	#SHIP_ART_HEIGHT - 1, %d0
	bsr	copy_longs
	moveq	#4, %d1
2:	move.w	%d1, %d0
	lsl.w	#8, %d0
	lea	SPRITES + 4, %a0
	adda.w	%d0, %a0
	lea	orb_art, %a1
	moveq	#ORB_ART_HEIGHT - 1, %d0
	bsr	copy_longs
	addq.w	#1, %d1
	cmp.w	#8, %d1
	bne	2b
	rts				| the cleared longs after the data end each sprite

copy_longs:
1:	move.l	(%a1)+, (%a0)+
	dbf	%d0, 1b
	rts

| Pointer at the mouse, ship at its place, orbs on their curves.
move_sprites:
	lea	SPRITES, %a0
	move.w	S_MOUSEX(%a5), %d0
	move.w	S_MOUSEY(%a5), %d1
	moveq	#POINTER_ART_HEIGHT, %d2
	bsr	set_sprite
	lea	SPRITES + 0x200, %a0
	move.w	S_SHIPX(%a5), %d0
	move.w	S_SHIPY(%a5), %d1
	moveq	#SHIP_ART_HEIGHT, %d2
	bsr	set_sprite
	lea	SINE, %a1
	move.w	S_FRAMES + 2(%a5), %d6
	lea	SPRITES + 0x400, %a0
	moveq	#0, %d7
1:	move.w	%d6, %d0
	add.w	%d0, %d0
	move.w	%d7, %d3
	lsl.w	#6, %d3
	add.w	%d3, %d0
	andi.w	#255, %d0
	move.b	0(%a1, %d0.w), %d0
	ext.w	%d0
	muls	#144, %d0
	asr.l	#7, %d0
	add.w	#152, %d0			| x 8 to 296
	move.w	%d6, %d1
	mulu	#3, %d1
	move.w	%d7, %d3
	mulu	#40, %d3
	add.w	%d3, %d1
	add.w	#64, %d1
	andi.w	#255, %d1
	move.b	0(%a1, %d1.w), %d1
	ext.w	%d1
	muls	#84, %d1
	asr.l	#7, %d1
	add.w	#92, %d1			| y 8 to 176
	moveq	#ORB_ART_HEIGHT, %d2
	bsr	set_sprite
	lea	0x100(%a0), %a0
	addq.w	#1, %d7
	cmp.w	#4, %d7
	bne	1b
	rts

| set_sprite: the control words of the sprite at a0 for picture position d0, d1 (x 0 to
| 319, y 0 to 199) and height d2. Changes d0-d5.
set_sprite:
	add.w	#128, %d0			| HSTART of the picture's first column
	add.w	#44, %d1			| VSTART of its first line
	move.w	%d1, %d3
	add.w	%d2, %d3			| VSTOP
	move.w	%d1, %d4
	lsl.w	#8, %d4
	move.w	%d0, %d5
	lsr.w	#1, %d5
	move.b	%d5, %d4
	move.w	%d4, (%a0)			| SPRxPOS
	move.w	%d3, %d4
	lsl.w	#8, %d4
	btst	#8, %d1
	beq	1f
	bset	#2, %d4
1:	btst	#8, %d3
	beq	2f
	bset	#1, %d4
2:	btst	#0, %d0
	beq	3f
	bset	#0, %d4
3:	move.w	%d4, 2(%a0)			| SPRxCTL
	rts

| ---------------------------------------------------------------------------------------
| Blitter
| ---------------------------------------------------------------------------------------

| The ball: 32 lines of 32 pixels, a disc 30 pixels across.
build_ball:
	lea	BALLSHAPE, %a0
	moveq	#0, %d1
1:	move.w	%d1, %d2
	add.w	%d2, %d2
	sub.w	#31, %d2
	muls	%d2, %d2			| (2 line - 31)^2
	move.w	#1024, %d3
	sub.w	%d2, %d3
	moveq	#16, %d4			| the widest half width that fits
2:	move.w	%d4, %d5
	mulu	%d5, %d5
	lsl.w	#2, %d5
	cmp.w	%d3, %d5
	bls	3f
	subq.w	#1, %d4
	bne	2b
3:	moveq	#-1, %d5
	moveq	#32, %d6
	sub.w	%d4, %d6
	sub.w	%d4, %d6
	lsr.l	%d6, %d5
	moveq	#16, %d6
	sub.w	%d4, %d6
	lsl.l	%d6, %d5
	move.l	%d5, (%a0)+
	addq.w	#1, %d1
	cmp.w	#32, %d1
	bne	1b
	rts

| Waits for the blitter, for a bounded time.
blit_wait:
	move.w	%d0, -(%sp)
	move.w	#5000, %d0
	tst.w	DMACONR(%a6)
1:	btst	#6, DMACONR(%a6)		| BBUSY
	dbeq	%d0, 1b
	move.w	(%sp)+, %d0
	rts

| Every frame: plane 3 cleared, the balls moved and cut in, the square turned and drawn.
blitter_animation:
	bsr	blit_wait
	move.l	#PLANE3, BLTDPT(%a6)
	clr.w	BLTDMOD(%a6)
	move.l	#0x01000000, BLTCON0(%a6)	| D only, minterm 0; BLTCON1 0
	move.w	#(200 << 6) + ROW_BYTES / 2, BLTSIZE(%a6)
	addq.l	#1, S_BLITS(%a5)
	move.w	S_BALLS(%a5), %d7
	CLAMP	%d7, 1, 4
	move.w	%d7, S_BALLS(%a5)
	subq.w	#1, %d7
	lea	S_BALL(%a5), %a2
1:	bsr	move_ball
	move.w	(%a2), %d0
	move.w	2(%a2), %d1
	bsr	blit_ball
	addq.l	#8, %a2
	dbf	%d7, 1b
	bra	draw_square

| move_ball: the ball at a2 (x, y, dx, dy) one step on, bouncing off the edges.
move_ball:
	move.w	4(%a2), %d2
	CLAMP	%d2, -4, 4
	tst.w	%d2
	bne	1f
	moveq	#1, %d2
1:	move.w	(%a2), %d0
	add.w	%d2, %d0
	bge	2f
	moveq	#0, %d0
	neg.w	%d2
2:	cmp.w	#288, %d0
	ble	3f
	move.w	#288, %d0
	neg.w	%d2
3:	move.w	%d0, (%a2)
	move.w	%d2, 4(%a2)
	move.w	6(%a2), %d2
	CLAMP	%d2, -4, 4
	tst.w	%d2
	bne	4f
	moveq	#1, %d2
4:	move.w	2(%a2), %d0
	add.w	%d2, %d0
	bge	5f
	moveq	#0, %d0
	neg.w	%d2
5:	cmp.w	#168, %d0
	ble	6f
	move.w	#168, %d0
	neg.w	%d2
6:	move.w	%d0, 2(%a2)
	move.w	%d2, 6(%a2)
	rts

| blit_ball: the ball ORed into plane 3 at d0, d1 (A shifted into C, into D).
blit_ball:
	bsr	blit_wait
	lea	PLANE3, %a0
	mulu	#ROW_BYTES, %d1
	adda.l	%d1, %a0
	move.w	%d0, %d1
	lsr.w	#4, %d1
	add.w	%d1, %d1
	adda.w	%d1, %a0
	andi.w	#15, %d0
	ror.w	#4, %d0				| A shift
	ori.w	#0x0BFA, %d0			| A, C and D; D = A OR C
	move.w	%d0, BLTCON0(%a6)
	clr.w	BLTCON1(%a6)
	move.l	#0xFFFF0000, BLTAFWM(%a6)	| the third word of a line takes only
	move.l	#BALLSHAPE, BLTAPTH(%a6)	| the bits shifted out of the second
	move.l	%a0, BLTCPT(%a6)
	move.l	%a0, BLTDPT(%a6)
	move.w	#-2, BLTAMOD(%a6)
	move.w	#ROW_BYTES - 6, BLTCMOD(%a6)
	move.w	#ROW_BYTES - 6, BLTDMOD(%a6)
	move.w	#(32 << 6) + 3, BLTSIZE(%a6)
	addq.l	#1, S_BLITS(%a5)
	rts

| The turning square: four corners on a circle, joined by blitter lines.
draw_square:
	addq.w	#1, S_ANGLE(%a5)
	move.w	S_ANGLE(%a5), %d6
	andi.w	#255, %d6
	move.w	%d6, S_ANGLE(%a5)
	lea	SINE, %a1
	lea	-16(%sp), %sp
	move.l	%sp, %a2
	moveq	#3, %d7
1:	move.w	%d6, %d0
	add.w	#64, %d0
	andi.w	#255, %d0
	move.b	0(%a1, %d0.w), %d0
	ext.w	%d0
	muls	#56, %d0
	asr.l	#7, %d0
	add.w	#160, %d0
	move.w	%d6, %d1
	move.b	0(%a1, %d1.w), %d1
	ext.w	%d1
	muls	#56, %d1
	asr.l	#7, %d1
	add.w	#100, %d1
	move.w	%d0, (%a2)+
	move.w	%d1, (%a2)+
	add.w	#64, %d6
	andi.w	#255, %d6
	dbf	%d7, 1b
	moveq	#0, %d7
2:	move.w	%d7, %d4
	lsl.w	#2, %d4
	move.w	0(%sp, %d4.w), %d0
	move.w	2(%sp, %d4.w), %d1
	move.w	%d7, %d4
	addq.w	#1, %d4
	andi.w	#3, %d4
	lsl.w	#2, %d4
	move.w	0(%sp, %d4.w), %d2
	move.w	2(%sp, %d4.w), %d3
	bsr	draw_line
	addq.w	#1, %d7
	cmp.w	#4, %d7
	bne	2b
	lea	16(%sp), %sp
	rts

| draw_line: a line from d0, d1 to d2, d3 into plane 3 by the blitter's line mode.
| Keeps d7.
draw_line:
	CLAMP	%d0, 0, 319
	CLAMP	%d1, 0, 199
	CLAMP	%d2, 0, 319
	CLAMP	%d3, 0, 199
	bsr	blit_wait
	lea	PLANE3, %a0
	move.w	%d1, %d4
	mulu	#ROW_BYTES, %d4
	adda.l	%d4, %a0
	move.w	%d0, %d4
	lsr.w	#4, %d4
	add.w	%d4, %d4
	adda.w	%d4, %a0			| the word of the first pixel
	moveq	#0, %d6
	sub.w	%d0, %d2			| dx
	bpl	1f
	neg.w	%d2
	bset	#8, %d6				| (going left)
1:	sub.w	%d1, %d3			| dy
	bpl	2f
	neg.w	%d3
	bset	#9, %d6				| (going up)
2:	cmp.w	%d3, %d2
	bcs	3f
	move.w	%d2, %d4			| x steps every pixel: SUD
	move.w	%d3, %d5
	bset	#4, %d6
	btst	#8, %d6
	beq	4f
	bset	#2, %d6				| always left
4:	btst	#9, %d6
	beq	6f
	bset	#3, %d6				| sometimes up
	bra	6f
3:	move.w	%d3, %d4			| y steps every pixel
	move.w	%d2, %d5
	btst	#9, %d6
	beq	5f
	bset	#2, %d6				| always up
5:	btst	#8, %d6
	beq	6f
	bset	#3, %d6				| sometimes left
6:	andi.w	#0x1C, %d6
	move.w	%d5, %d2
	add.w	%d2, %d2
	add.w	%d2, %d2			| 4 dmin
	move.w	%d2, BLTBMOD(%a6)
	move.w	%d4, %d3
	add.w	%d3, %d3			| 2 dmax
	sub.w	%d3, %d2			| 4 dmin - 2 dmax: the starting error
	bpl	7f
	bset	#6, %d6				| SIGN
7:	clr.w	BLTAPTH(%a6)
	move.w	%d2, BLTAPTL(%a6)
	sub.w	%d3, %d2			| 4 dmin - 4 dmax
	move.w	%d2, BLTAMOD(%a6)
	ori.w	#0x0001, %d6			| LINE
	move.w	%d6, BLTCON1(%a6)
	andi.w	#15, %d0
	ror.w	#4, %d0
	ori.w	#0x0BCA, %d0			| A, C and D; the pixel over the plane
	move.w	%d0, BLTCON0(%a6)
	move.w	#0x8000, BLTADAT(%a6)
	move.w	#0xFFFF, BLTBDAT(%a6)		| a solid line
	move.l	#0xFFFFFFFF, BLTAFWM(%a6)
	move.w	#ROW_BYTES, BLTCMOD(%a6)
	move.w	#ROW_BYTES, BLTDMOD(%a6)
	move.l	%a0, BLTCPT(%a6)
	move.l	%a0, BLTDPT(%a6)
	addq.w	#1, %d4
	lsl.w	#6, %d4
	ori.w	#2, %d4
	move.w	%d4, BLTSIZE(%a6)
	addq.l	#1, S_BLITS(%a5)
	rts
