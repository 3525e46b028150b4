| The demo's sound: waves made at start, a four-channel tune on the audio DMA and the
| fire button's zap (part of demo.s).
|
| The four channels loop their waves for ever; the tune only changes periods and
| volumes, one song row every six frames: channel 0 bass (square), 1 lead (a pulse half
| as long, an octave higher), 2 arpeggio (triangle), 3 drums (noise at three periods).

build_waves:
	lea	SQUARE32, %a0
	moveq	#15, %d0
1:	move.b	#96, (%a0)+
	dbf	%d0, 1b
	moveq	#15, %d0
2:	move.b	#-96, (%a0)+
	dbf	%d0, 2b
	lea	TRIANGLE32, %a0
	moveq	#-120, %d1
	moveq	#15, %d0
3:	move.b	%d1, (%a0)+
	add.w	#16, %d1
	dbf	%d0, 3b
	moveq	#15, %d0
4:	sub.w	#16, %d1
	move.b	%d1, (%a0)+
	dbf	%d0, 4b
	lea	PULSE16, %a0
	moveq	#3, %d0
5:	move.b	#90, (%a0)+
	dbf	%d0, 5b
	moveq	#11, %d0
6:	move.b	#-30, (%a0)+
	dbf	%d0, 6b
	lea	NOISE, %a0
	move.w	#0xACE1, %d1			| a 16-bit shift register with feedback
	move.w	#NOISE_BYTES - 1, %d0
7:	lsr.w	#1, %d1
	bcc	8f
	eori.w	#0xB400, %d1
8:	move.b	%d1, %d2
	asr.b	#1, %d2
	move.b	%d2, (%a0)+
	dbf	%d0, 7b
	rts

| Each channel's wave, length and a first period, silent; the DMA starts with the rest.
start_audio:
	lea	AUD0LC(%a6), %a0
	lea	channel_setup, %a1
	moveq	#3, %d0
1:	move.l	(%a1)+, (%a0)			| AUDxLC
	move.w	(%a1)+, AUD0LEN - AUD0LC(%a0)
	move.w	(%a1)+, AUD0PER - AUD0LC(%a0)
	clr.w	AUD0VOL - AUD0LC(%a0)
	lea	AUD_STEP(%a0), %a0
	dbf	%d0, 1b
	rts

| Every frame: the next song row when its time has come, then the volume envelopes.
music_tick:
	subq.w	#1, S_TICK(%a5)
	bpl	1f
	move.w	#5, S_TICK(%a5)
	bsr	play_row
1:	lea	S_CHAN(%a5), %a0
	lea	AUD0VOL(%a6), %a1
	moveq	#0, %d7
2:	move.w	(%a0), %d0			| volume
	sub.w	2(%a0), %d0			| less the decay
	cmp.w	4(%a0), %d0			| down to the floor
	bge	3f
	move.w	4(%a0), %d0
3:	CLAMP	%d0, 0, 64
	move.w	%d0, (%a0)
	tst.w	S_MUSIC(%a5)
	bne	4f
	moveq	#0, %d0				| the tune is switched off
4:	cmp.w	#2, %d7
	bne	5f
	tst.w	S_SFX(%a5)
	bne	6f				| the zap has channel 2
5:	move.w	%d0, (%a1)
6:	lea	8(%a0), %a0
	lea	AUD_STEP(%a1), %a1
	addq.w	#1, %d7
	cmp.w	#4, %d7
	bne	2b
	bra	zap_tick

| The song row S_ROW: new notes set the period and restart the envelope.
play_row:
	move.w	S_ROW(%a5), %d0
	andi.w	#127, %d0
	move.w	%d0, %d1
	addq.w	#1, %d1
	andi.w	#127, %d1
	move.w	%d1, S_ROW(%a5)
	lsl.w	#2, %d0
	lea	song, %a2
	adda.w	%d0, %a2
	lea	S_CHAN(%a5), %a0
	lea	AUD0LC(%a6), %a1
	moveq	#0, %d7
1:	moveq	#0, %d0
	move.b	(%a2)+, %d0
	beq	5f				| nothing new on this channel
	cmp.w	#3, %d7
	beq	4f
	cmp.w	#0x80, %d0
	bne	2f
	clr.w	(%a0)				| note off
	clr.w	4(%a0)
	bra	5f
2:	subq.w	#1, %d0
	cmp.w	#NOTE_COUNT - 1, %d0
	bhi	5f
	add.w	%d0, %d0
	lea	note_periods, %a3
	move.w	0(%a3, %d0.w), %d1
	cmp.w	#2, %d7
	bne	3f
	tst.w	S_SFX(%a5)
	bne	6f				| the zap keeps channel 2's period
3:	move.w	%d1, AUD0PER - AUD0LC(%a1)
6:	move.w	%d7, %d1
	mulu	#6, %d1
	lea	instruments, %a3
	move.w	0(%a3, %d1.w), (%a0)		| start volume
	move.w	2(%a3, %d1.w), 2(%a0)		| decay per frame
	move.w	4(%a3, %d1.w), 4(%a0)		| floor
	bra	5f
4:	subq.w	#1, %d0				| drums: 1 kick, 2 snare, 3 hi-hat
	cmp.w	#2, %d0
	bhi	5f
	lsl.w	#3, %d0
	lea	drum_kit, %a3
	move.w	0(%a3, %d0.w), AUD0PER - AUD0LC(%a1)
	move.w	2(%a3, %d0.w), (%a0)
	move.w	4(%a3, %d0.w), 2(%a0)
	move.w	6(%a3, %d0.w), 4(%a0)
5:	lea	8(%a0), %a0
	lea	AUD_STEP(%a1), %a1
	addq.w	#1, %d7
	cmp.w	#4, %d7
	bne	1b
	rts

| The zap: channel 2 plays the square with a falling pitch for 16 frames.
start_zap:
	move.w	#16, S_SFX(%a5)
	move.w	#140, S_SFXPER(%a5)
	move.l	#SQUARE32, AUD0LC + 2 * AUD_STEP(%a6)
	rts

zap_tick:
	move.w	S_SFX(%a5), %d0
	beq	9f
	CLAMP	%d0, 1, 16
	subq.w	#1, %d0
	move.w	%d0, S_SFX(%a5)
	bne	1f
	move.l	#TRIANGLE32, AUD0LC + 2 * AUD_STEP(%a6)	| back to the arpeggio's wave
	clr.w	AUD0VOL + 2 * AUD_STEP(%a6)
	rts
1:	move.w	S_SFXPER(%a5), %d1
	move.w	%d1, AUD0PER + 2 * AUD_STEP(%a6)
	add.w	#30, %d1
	move.w	%d1, S_SFXPER(%a5)
	lsl.w	#2, %d0
	move.w	%d0, AUD0VOL + 2 * AUD_STEP(%a6)
9:	rts
