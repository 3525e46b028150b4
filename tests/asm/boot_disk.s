| link: 0x4000
| A bootable disk of the project's own, started by the built-in boot ROM (which loads the
| first 2048 bytes of the disk to 0x4000 and runs the boot block at 0x400C with A6 = the
| stand-in library, A1 = a request block).
|
| The boot block loads the rest of the program (from disk offset 2048 to 0x4800) through
| the library's sector read, asks the library's memory query, and goes on there. The rest
| reads track 2 with its own track loader (disk DMA synchronised on 0x4489, one sector per
| transfer, MFM decoded here), puts the decoded track at 0x30000, changes sector 5, encodes
| the whole track back into MFM and writes it with disk DMA, waits 60 frames (time for the
| change file to be saved) and quits through the library. A disk whose long at offset 2044
| ("stay") is not 0 does neither: after the write it waits for the first key to come
| through CIA-A's serial port, then gives sector 5 other contents (byte k := k * 5 + 2),
| writes the track again and waits for ever, so that the changes of that write are the
| program's last.
|
| Results at 0x60000: +0 "DONE", +4 the memory query's answer, +8 sector transfers made,
| +12 sectors whose checksums failed, +16 "STG2" once the second part runs, +20 the track
| number seen in the headers, +24 the INTREQR bits after the write; the track as read at
| 0x50000.
        .text
        .ascii  "DOS"
        .byte   0
        .long   0                       | boot block checksum (made by the packer)
        .long   880
boot:
        move.w  #2,28(%a1)              | read
        move.l  #rest_length,36(%a1)
        move.l  #rest,40(%a1)
        move.l  #2048,44(%a1)
        jsr     -456(%a6)               | read sectors
        moveq   #0,%d1
        jsr     -216(%a6)               | memory query: D1 bit 2 clear
        move.l  %d0,0x60004
        jmp     rest

        .org    2044
stay:   .long   0

        .org    2048
rest:
        move.l  #0x53544732,0x60010     | "STG2"
        move.w  #0x7fff,0xdff09a        | INTENA: nothing interrupts this program
        move.w  #0x7fff,0xdff09c
        move.l  #0x55555555,%d5

| The boot ROM selected df0 with its motor on: wait for /RDY.
wait_ready:
        btst    #5,0xbfe001
        bne.s   wait_ready

| One step inwards: cylinder 1, side 0 = track 2.
        move.b  #0xf4,0xbfd100          | DIR in, /STEP low
        move.b  #0xf5,0xbfd100          | /STEP high: the step
        move.w  #2000,%d0
settle: dbra    %d0,settle

| Track loader: one sector per transfer, until all eleven are in.
        move.w  #0x8400,0xdff09e        | ADKCON: WORDSYNC
        move.w  #0x4489,0xdff07e        | DSKSYNC
        moveq   #0,%d7                  | sectors found (bit mask)
        clr.l   0x60008
        clr.l   0x6000c
next_sector:
        cmp.w   #0x7ff,%d7
        beq     track_read
        addq.l  #1,0x60008
        cmp.l   #60,0x60008
        bhi     track_read              | give up: the test sees what is missing
        move.w  #0x0002,0xdff09c        | clear DSKBLK
        move.l  #0x20000,0xdff020       | DSKPT
        move.w  #0x8000+542,0xdff024    | DSKLEN, twice (the length is taken even)
        move.w  #0x8000+542,0xdff024
wait_block:
        btst    #1,0xdff01f
        beq.s   wait_block
        move.w  #0x4000,0xdff024        | DMA off

        lea     0x20000,%a0
        cmp.w   #0x4489,(%a0)
        bne.s   bad_sector
        move.l  2(%a0),%d0              | header, odd bits
        move.l  6(%a0),%d1              | header, even bits
        and.l   %d5,%d0
        and.l   %d5,%d1
        add.l   %d0,%d0
        or.l    %d1,%d0
        move.l  %d0,%d1
        swap    %d1
        and.l   #0xff,%d1
        move.l  %d1,0x60014             | track number
        lsr.w   #8,%d0
        and.l   #0xff,%d0               | sector number
        cmp.w   #11,%d0
        bcc.s   bad_sector
        move.l  50(%a0),%d2             | data checksum, odd and even
        move.l  54(%a0),%d3
        and.l   %d5,%d2
        and.l   %d5,%d3
        add.l   %d2,%d2
        or.l    %d3,%d2
        lea     58(%a0),%a2             | data, odd bits
        lea     512(%a2),%a3            | data, even bits
        move.l  %d0,%d4
        mulu    #512,%d4
        lea     0x30000,%a4
        add.l   %d4,%a4
        move.w  #127,%d4
decode: move.l  (%a2)+,%d1
        move.l  (%a3)+,%d3
        and.l   %d5,%d1
        and.l   %d5,%d3
        eor.l   %d1,%d2
        eor.l   %d3,%d2
        add.l   %d1,%d1
        or.l    %d3,%d1
        move.l  %d1,(%a4)+
        dbra    %d4,decode
        tst.l   %d2
        bne.s   bad_sector
        bset    %d0,%d7
        bra     next_sector
bad_sector:
        addq.l  #1,0x6000c
        bra     next_sector

| The track as read is kept at 0x50000; then sector 5 gets new contents:
| byte k := (k * 3 + 1) AND 0xFF.
track_read:
        lea     0x30000,%a0
        lea     0x50000,%a1
        move.w  #5632/4-1,%d0
keep:   move.l  (%a0)+,(%a1)+
        dbra    %d0,keep
        moveq   #3,%d2
        moveq   #1,%d4
        bsr     fill_sector
        bsr     write_track
        move.w  0xdff01e,0x60018
        tst.l   stay
        bne.s   wait_for_key

| 60 frames for the change file to be saved by the disk checks.
        move.w  #59,%d6
frame:  move.w  #0x0020,0xdff09c
wait_vertb:
        btst    #5,0xdff01f
        beq.s   wait_vertb
        dbra    %d6,frame

        move.l  #0x444f4e45,0x60000     | "DONE"
        move.l  #0x676,%a6
        jmp     -6(%a6)                 | the library's first entry leads to the quit

| Whatever the ICR held before is old: reading it clears it. The keyboard sends its power-up
| codes with the first key it has.
wait_for_key:
        tst.b   0xbfed01
key:    btst    #3,0xbfed01             | ICR SP
        beq.s   key
        moveq   #5,%d2
        moveq   #2,%d4
        bsr     fill_sector
        bsr     write_track
stay_here:
        bra.s   stay_here

| Sector 5 of the track at 0x30000 gets byte k := (k * D2 + D4) AND 0xFF. Uses D0, D1, A0.
fill_sector:
        lea     0x30000+5*512,%a0
        moveq   #0,%d0
fill:   move.b  %d0,%d1
        mulu    %d2,%d1
        add.b   %d4,%d1
        move.b  %d1,(%a0)+
        addq.w  #1,%d0
        cmp.w   #512,%d0
        bne.s   fill
        rts

| The track at 0x30000 encoded and written to the disk. Uses D0-D4, D6, A0-A4.
write_track:
| The whole track in MFM at 0x40000: a short gap, eleven sectors, a short gap.
        lea     0x40000,%a0
        moveq   #7,%d0
gap1:   move.w  #0xaaaa,(%a0)+
        dbra    %d0,gap1
        moveq   #0,%d3                  | sector
        lea     0x30000,%a1
encode_next:
        bsr     encode_sector
        lea     512(%a1),%a1
        addq.w  #1,%d3
        cmp.w   #11,%d3
        bne.s   encode_next
        moveq   #7,%d0
gap2:   move.w  #0xaaaa,(%a0)+
        dbra    %d0,gap2

| Write it: 16 + 11 x 544 = 6000 words.
        move.w  #0x0002,0xdff09c
        move.l  #0x40000,0xdff020
        move.w  #0xc000+6000,0xdff024
        move.w  #0xc000+6000,0xdff024
wait_write:
        btst    #1,0xdff01f
        beq.s   wait_write
        move.w  #0x4000,0xdff024
        rts

| One sector of track 2 in MFM, as the drive lays it out.
| In: A0 output (544 words), A1 the 512 data bytes, D3 the sector number, D5 0x55555555.
| Out: A0 after the sector. Uses D0-D2, D4, D6, A2-A4.
encode_sector:
        movem.l %d3/%d7/%a1,-(%sp)
        move.l  %a0,%a4                 | the sector's first word
        move.l  #0xaaaaaaaa,(%a0)+
        move.l  #0x44894489,(%a0)+
        move.l  #0xff020000,%d0         | header: 0xFF, track 2, sector, sectors to the gap
        move.w  %d3,%d1
        lsl.w   #8,%d1
        or.w    %d1,%d0
        moveq   #11,%d1
        sub.w   %d3,%d1
        or.b    %d1,%d0
        move.l  %d0,%d1
        lsr.l   #1,%d1
        and.l   %d5,%d1
        move.l  %d1,(%a0)+              | odd bits
        and.l   %d5,%d0
        move.l  %d0,(%a0)+              | even bits
        moveq   #7,%d1
label:  move.l  #0xaaaaaaaa,(%a0)+
        dbra    %d1,label
        moveq   #0,%d0                  | header checksum over words 4 to 23
        lea     8(%a4),%a2
        moveq   #9,%d1
hsum:   move.l  (%a2)+,%d2
        eor.l   %d2,%d0
        dbra    %d1,hsum
        move.l  %d0,%d1
        lsr.l   #1,%d1
        move.l  %d1,(%a0)+
        move.l  %d0,(%a0)+
        lea     64(%a4),%a2             | data, odd bits (word 32)
        lea     512(%a2),%a3            | data, even bits (word 288)
        moveq   #0,%d6                  | data checksum
        move.w  #127,%d4
enc:    move.l  (%a1)+,%d0
        move.l  %d0,%d1
        lsr.l   #1,%d1
        and.l   %d5,%d1
        move.l  %d1,(%a2)+
        eor.l   %d1,%d6
        and.l   %d5,%d0
        move.l  %d0,(%a3)+
        eor.l   %d0,%d6
        dbra    %d4,enc
        move.l  %d6,%d1
        lsr.l   #1,%d1
        move.l  %d1,(%a0)+              | words 28-29
        move.l  %d6,(%a0)+              | words 30-31
| Clock bits, words 4 to 543: set between two data bits that are both 0.
        lea     8(%a4),%a2
        moveq   #0,%d1                  | the previous word, before this pass
        move.w  #539,%d4
clock:  move.w  (%a2),%d0
        move.l  %d1,%d6
        swap    %d6
        move.w  %d0,%d6                 | previous << 16 | word
        not.l   %d6
        and.l   %d5,%d6
        move.l  %d6,%d2
        add.l   %d2,%d2
        lsr.l   #1,%d6
        and.l   %d2,%d6
        move.w  %d0,%d1
        or.w    %d6,%d0
        move.w  %d0,(%a2)+
        dbra    %d4,clock
        lea     1088(%a4),%a0
        movem.l (%sp)+,%d3/%d7/%a1
        rts

        .balign 512
end:
        .set    rest_length, end - rest
