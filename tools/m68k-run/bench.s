| A CPU-bound benchmark for m68k-run: moves, arithmetic, logic, shifts, multiplies,
| branches, subroutine calls and most addressing modes in a loop over a RAM buffer.
| It ends with STOP; D0 then holds a checksum of the work and is stored at RESULT.
| Reset vectors: the first two longs are the supervisor stack pointer and the start.

        .equ    BUFFER, 0x10000         | 256 words of work space
        .equ    WORDS, 256
        .equ    RESULT, 0x20000         | checksum, long (absolute long address)
        .equ    SHORT_RESULT, 0x7000    | low word of the checksum (absolute short address)
        .equ    PASSES, 20000

        .text
        .long   0x00080000              | initial SSP
        .long   start                   | initial PC

start:
        moveq   #0, %d0                 | checksum
        move.w  #PASSES-1, %d6

pass:
        | Fill the buffer with a 16-bit multiplicative sequence seeded by the pass.
        lea     BUFFER, %a0
        move.w  #WORDS-1, %d7
        move.w  %d6, %d1
fill:
        move.w  %d1, (%a0)+
        mulu.w  #0x6255, %d1
        addi.w  #0x3619, %d1
        dbf     %d7, fill

        | Walk it from both ends: compare, order, subtract, index and fold.
        lea     BUFFER, %a0
        lea     BUFFER+WORDS*2, %a1
        moveq   #2, %d2
        move.w  #WORDS/2-2, %d7
walk:
        move.w  (%a0)+, %d3
        move.w  -(%a1), %d4
        cmp.w   %d3, %d4
        bhi.s   1f
        exg     %d3, %d4
1:      sub.w   %d3, %d4
        add.w   %d4, %d0
        move.w  0(%a0,%d2.w), %d5
        eor.w   %d5, %d0
        move.w  -2(%a1), %d5
        and.w   #0x0F0F, %d5
        or.w    %d5, %d0
        rol.l   #3, %d0
        tst.w   %d4
        bne.s   2f
        addq.l  #1, %d0
2:      dbf     %d7, walk

        | A table of longs through PC-relative addressing and a subroutine.
        lea     table(%pc), %a2
        moveq   #7, %d7
tab:
        move.l  (%a2)+, %d3
        bsr.s   mix
        dbf     %d7, tab

        move.l  %d0, (RESULT).l
        move.w  %d0, (SHORT_RESULT).w
        move.l  (RESULT).l, %d1
        cmp.l   %d0, %d1
        beq.s   3f
        illegal
3:      dbf     %d6, pass

        stop    #0x2700
        bra.w   start

mix:
        add.l   %d3, %d0
        swap    %d0
        move.l  %d0, -(%sp)
        lsr.l   #5, %d0
        sub.l   (%sp)+, %d0
        not.l   %d0
        ext.l   %d0
        rts

        .even
table:
        .long   0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978
        .long   0x87654321, 0xFEDCBA98, 0x13579BDF, 0x2468ACE0
