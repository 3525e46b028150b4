| link: 0xF80000
| A two-plane low-resolution picture made by the blitter, as a program makes one:
| - both planes cleared by one blit;
| - plane 0: a checker background written by the processor, a 32 x 16 shape cut in three
|   times through its mask (A mask, B shape, C and D the background) at shifts 5, 0 and 11,
|   then six solid lines;
| - plane 1: the three edges of a triangle drawn in one-dot mode with XOR, then filled by a
|   descending exclusive fill over the whole plane.
| The processor waits for each blit on BBUSY; the BLIT interrupt counts the blits. Then the
| planes are shown (copper list for the plane pointers) and the program idles.
| 0x100 long: BLIT interrupts; 0x104 word: 0x600D once every blit has been started and waited for.
        .text
        .long   0x00080000
        .long   start
        .long   0, 0, 0

        .equ    plane0, 0x10000
        .equ    plane1, 0x10000 + 8000
        .equ    mask_chip, 0x20000
        .equ    shape_chip, 0x20040
        .equ    coplist, 0x21000
        .equ    custom, 0xdff000

start:
        move.b  #3,0xbfe201
        move.b  #0,0xbfe001             | overlay off
        move.w  #0x7fff,0xdff09a        | INTENA: all off
        move.w  #0x7fff,0xdff09c        | INTREQ: all clear
        move.w  #0x7fff,0xdff096        | DMACON: all off
        lea     0x80000,%sp
        clr.l   0x100
        clr.w   0x104
        move.l  #blit_irq,0x6c
        move.w  #0xc040,0xdff09a        | INTENA: master and BLIT
        move.w  #0x2000,%sr
        move.w  #0x8240,0xdff096        | DMACON: master and blitter

        | Both planes cleared: D only, minterm 0, 400 rows of 20 words.
        move.w  #0x0100,0xdff040
        move.w  #0x0000,0xdff042
        move.l  #plane0,0xdff054
        move.w  #0,0xdff066
        move.w  #(400 << 6) + 20,0xdff058
        bsr     wait_blit

        | The checker background: rows of 0x00ff, every eighth row the other way round.
        lea     plane0,%a0
        moveq   #0,%d1
bg_row: move.w  #0x00ff,%d2
        btst    #3,%d1
        beq.s   1f
        move.w  #0xff00,%d2
1:      moveq   #19,%d3
2:      move.w  %d2,(%a0)+
        dbra    %d3,2b
        addq.w  #1,%d1
        cmp.w   #200,%d1
        bne.s   bg_row

        | Mask and shape into chip RAM, where the blitter can read them.
        lea     mask_rom(%pc),%a0
        lea     mask_chip,%a1
        moveq   #63,%d0
3:      move.w  (%a0)+,(%a1)+
        dbra    %d0,3b

        | The shape at three places.
        move.w  #37,%d0
        move.w  #20,%d1
        bsr     cookie_cut
        move.w  #160,%d0
        move.w  #100,%d1
        bsr     cookie_cut
        move.w  #267,%d0
        move.w  #170,%d1
        bsr     cookie_cut

        | Lines on plane 0 (A ? B : C with B all ones sets the pixels).
        lea     lines(%pc),%a2
        lea     plane0,%a0
        move.w  #0x00ca,%d4
        moveq   #0,%d5
        moveq   #5,%d7
4:      movem.w (%a2)+,%d0-%d3
        bsr     draw_line
        dbra    %d7,4b

        | The triangle's edges on plane 1, one dot per row, XOR.
        lea     triangle(%pc),%a2
        lea     plane1,%a0
        move.w  #0x004a,%d4
        moveq   #2,%d5                  | SING
        moveq   #2,%d7
5:      movem.w (%a2)+,%d0-%d3
        bsr     draw_line
        dbra    %d7,5b

        | Exclusive fill of plane 1 in place, descending from its last word.
        bsr     wait_blit
        move.w  #0x09f0,0xdff040        | A and D, D := A
        move.w  #0x0012,0xdff042        | EFE, descending
        move.w  #0xffff,0xdff044
        move.w  #0xffff,0xdff046
        move.l  #plane1 + 7998,0xdff050
        move.l  #plane1 + 7998,0xdff054
        move.w  #0,0xdff064
        move.w  #0,0xdff066
        move.w  #(200 << 6) + 20,0xdff058
        bsr     wait_blit
        move.w  #0x600d,0x104

        | Show the two planes.
        lea     coplist,%a0
        move.l  #0x00e00000 + (plane0 >> 16),(%a0)+
        move.l  #0x00e20000 + (plane0 & 0xffff),(%a0)+
        move.l  #0x00e40000 + (plane1 >> 16),(%a0)+
        move.l  #0x00e60000 + (plane1 & 0xffff),(%a0)+
        move.l  #0xfffffffe,(%a0)+
        move.w  #0x2200,0xdff100        | BPLCON0: two planes, colour
        move.w  #0,0xdff102
        move.w  #0,0xdff104
        move.w  #0x2c81,0xdff08e        | DIWSTRT
        move.w  #0xf4c1,0xdff090        | DIWSTOP: 200 lines
        move.w  #0x0038,0xdff092        | DDFSTRT
        move.w  #0x00d0,0xdff094        | DDFSTOP
        move.w  #0,0xdff108
        move.w  #0,0xdff10a
        move.w  #0x0004,0xdff180
        move.w  #0x0fff,0xdff182
        move.w  #0x0f80,0xdff184
        move.w  #0x0ff0,0xdff186
        move.l  #coplist,0xdff080
        move.w  #0,0xdff088             | COPJMP1
        move.w  #0x8380,0xdff096        | master, bitplanes, copper
idle:   bra.s   idle

| Waits until the blitter is idle (DMACONR bit 14 is bit 6 of its high byte).
wait_blit:
        btst    #6,0xdff002
        bne.s   wait_blit
        rts

blit_irq:
        move.w  #0x0040,0xdff09c        | acknowledge BLIT
        addq.l  #1,0x100
        rte

| The shape through its mask at x d0, y d1 on plane 0: three words a row, the third with
| the last-word mask 0 so that the shift has room; A and B step back over it.
cookie_cut:
        movem.l %d0-%d7/%a1,-(%sp)
        move.w  %d1,%d6
        mulu    #40,%d6
        move.w  %d0,%d7
        lsr.w   #4,%d7
        add.w   %d7,%d7
        add.w   %d7,%d6
        lea     plane0,%a1
        add.l   %d6,%a1
        move.w  %d0,%d7
        and.w   #15,%d7
        ror.w   #4,%d7                  | the shift in bits 15-12
        move.w  %d7,%d5
        or.w    #0x0fca,%d5             | all four channels, A ? B : C
        bsr     wait_blit
        move.w  %d5,0xdff040
        move.w  %d7,0xdff042            | B shifted as A
        move.w  #0xffff,0xdff044
        move.w  #0x0000,0xdff046
        move.l  #mask_chip,0xdff050
        move.l  #shape_chip,0xdff04c
        move.l  %a1,0xdff048
        move.l  %a1,0xdff054
        move.w  #-2,0xdff064
        move.w  #-2,0xdff062
        move.w  #34,0xdff060
        move.w  #34,0xdff066
        move.w  #(16 << 6) + 3,0xdff058
        movem.l (%sp)+,%d0-%d7/%a1
        rts

| A line from (d0, d1) to (d2, d3) on the plane at a0 (40 bytes a row) with minterm d4 and
| the BLTCON1 bits d5 (SING or 0).
draw_line:
        movem.l %d0-%d7/%a1,-(%sp)
        move.w  %d1,%d6
        mulu    #40,%d6
        move.w  %d0,%d7
        lsr.w   #4,%d7
        add.w   %d7,%d7
        add.w   %d7,%d6
        lea     0(%a0,%d6.l),%a1        | the word of the first pixel
        move.w  %d0,%d7
        and.w   #15,%d7
        ror.w   #4,%d7
        or.w    #0x0b00,%d7             | A, C, D
        or.w    %d4,%d7                 | BLTCON0
        moveq   #0,%d6                  | bit 0: leftwards, bit 1: upwards
        sub.w   %d0,%d2
        bpl.s   1f
        neg.w   %d2
        or.w    #1,%d6
1:      sub.w   %d1,%d3
        bpl.s   2f
        neg.w   %d3
        or.w    #2,%d6
2:      cmp.w   %d3,%d2
        bcs.s   y_major
        | x major: the sometimes-step is vertical (SUD), up is SUL, left is AUL.
        move.w  #0x0011,%d1
        btst    #1,%d6
        beq.s   3f
        or.w    #0x0008,%d1
3:      btst    #0,%d6
        beq.s   common
        or.w    #0x0004,%d1
        bra.s   common
y_major:
        exg     %d2,%d3
        move.w  #0x0001,%d1
        btst    #0,%d6
        beq.s   4f
        or.w    #0x0008,%d1             | left is SUL
4:      btst    #1,%d6
        beq.s   common
        or.w    #0x0004,%d1             | up is AUL
common: | d2 the longer, d3 the shorter distance
        or.w    %d5,%d1
        move.w  %d3,%d0
        lsl.w   #2,%d0                  | 4 dmin: BLTBMOD
        move.w  %d2,%d4
        add.w   %d4,%d4                 | 2 dmax
        move.w  %d0,%d6
        sub.w   %d4,%d6                 | 4 dmin - 2 dmax: the error term
        bpl.s   5f
        or.w    #0x0040,%d1             | SIGN
5:      add.w   %d4,%d4
        neg.w   %d4
        add.w   %d0,%d4                 | 4 (dmin - dmax): BLTAMOD
        addq.w  #1,%d2
        lsl.w   #6,%d2
        addq.w  #2,%d2                  | BLTSIZE: dmax + 1 rows of 2 words
        bsr     wait_blit
        move.w  %d7,0xdff040
        move.w  %d1,0xdff042
        move.w  %d0,0xdff062
        move.w  %d4,0xdff064
        move.w  #40,0xdff060
        move.w  #40,0xdff066
        move.w  #0x8000,0xdff074
        move.w  #0xffff,0xdff072
        move.w  #0xffff,0xdff044
        move.w  #0xffff,0xdff046
        move.w  %d6,0xdff052            | BLTAPTL
        move.l  %a1,0xdff048
        move.l  %a1,0xdff054
        move.w  %d2,0xdff058
        movem.l (%sp)+,%d0-%d7/%a1
        rts

lines:  .word   5, 5, 300, 190
        .word   300, 10, 20, 150
        .word   160, 0, 160, 199
        .word   0, 100, 319, 100
        .word   10, 190, 250, 30
        .word   250, 195, 30, 180
triangle:
        .word   60, 120, 200, 140
        .word   200, 140, 120, 195
        .word   120, 195, 60, 120

mask_rom:
        .word   0x0003, 0xc000
        .word   0x000f, 0xf000
        .word   0x003f, 0xfc00
        .word   0x00ff, 0xff00
        .word   0x03ff, 0xffc0
        .word   0x0fff, 0xfff0
        .word   0x3fff, 0xfffc
        .word   0xffff, 0xffff
        .word   0xffff, 0xffff
        .word   0x3fff, 0xfffc
        .word   0x0fff, 0xfff0
        .word   0x03ff, 0xffc0
        .word   0x00ff, 0xff00
        .word   0x003f, 0xfc00
        .word   0x000f, 0xf000
        .word   0x0003, 0xc000
shape_rom:
        .word   0x0003, 0xc000
        .word   0x000c, 0xc000
        .word   0x003f, 0xfc00
        .word   0x00cc, 0xcc00
        .word   0x03ff, 0xffc0
        .word   0x0ccc, 0xccc0
        .word   0x3fff, 0xfffc
        .word   0xcccc, 0xcccc
        .word   0xffff, 0xffff
        .word   0x0ccc, 0xcccc
        .word   0x0fff, 0xfff0
        .word   0x00cc, 0xccc0
        .word   0x00ff, 0xff00
        .word   0x000c, 0xcc00
        .word   0x000f, 0xf000
        .word   0x0000, 0xc000
