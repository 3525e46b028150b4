| link: 0xF80000
| Sends a line of text through the serial port as a start-up log does: before each byte it
| waits, with a time-out, for SERDATR to show the transmit buffer empty; after each write it
| looks for the TBE request in INTREQR. Then one more byte with the TBE interrupt (level 1)
| enabled.
| 0x100 word: SERDATR before anything is sent; 0x104 long: waits that timed out;
| 0x108 long: writes followed by a TBE request; 0x10C long: bytes sent;
| 0x110 long: level-1 interrupts after the last byte.
        .text
        .long   0x00080000
        .long   start
        .long   0, 0, 0
start:
        move.b  #3,0xbfe201
        move.b  #0,0xbfe001
        move.w  #0x7fff,0xdff09a
        move.w  #0x7fff,0xdff09c
        move.w  0xdff018,0x100
        lea     text,%a0
next:   moveq   #0,%d0
        move.b  (%a0)+,%d0
        beq.s   polled
        move.w  #1000,%d1
wait:   btst    #5,0xdff018             | TBE (SERDATR bit 13)
        bne.s   empty
        dbra    %d1,wait
        addq.l  #1,0x104
empty:  move.w  #0x0001,0xdff09c        | clear the TBE request
        or.w    #0x0100,%d0             | one stop bit
        move.w  %d0,0xdff030            | SERDAT
        addq.l  #1,0x10c
        btst    #0,0xdff01f             | INTREQR TBE
        beq.s   next
        addq.l  #1,0x108
        bra.s   next

polled: move.l  #tbe,0x64               | level 1
        move.w  #0x0001,0xdff09c
        move.w  #0xc001,0xdff09a        | INTENA: master enable and TBE
        move.w  #0x2000,%sr             | supervisor, mask 0
        move.w  #0x010a,0xdff030        | a line feed
        move.w  #1000,%d1
taken:  tst.l   0x110
        dbne    %d1,taken
        .word   0x4e7b                  | leave the run loop
idle:   bra.s   idle

tbe:    addq.l  #1,0x110
        move.w  #0x0001,0xdff09c        | acknowledge TBE
        rte

text:   .asciz  "VORNALI serial log\r\n"
