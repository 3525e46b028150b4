| link: 0x4000
| A boot block that switches df0's motor through the stand-in library's DoIO, as boot
| blocks do once they have loaded what they need (the command 9 with the wanted state in
| the length), and watches CIA-B for the disk's index pulse: none may come while the motor
| is off, one comes every revolution while it runs. It reads a sector with the motor off,
| switches the motor off again at the end and quits through the library.
|
| Results at 0x60000: +0 CIA-B ICR after 30 frames with the motor off, +1 the same with
| the motor on, +4 "DONE" at the end; sector 3 of the disk as read at 0x50000.
        .text
        .ascii  "DOS"
        .byte   0
        .long   0                       | boot block checksum (made by the packer)
        .long   880
boot:
        move.w  #0x7fff,0xdff09a        | INTENA: this program polls
        move.l  %a1,%a2                 | the request block

        moveq   #0,%d0
        bsr     motor                   | off
        bsr     index_seen
        move.b  %d0,0x60000

        move.w  #2,28(%a2)              | read sector 3, the motor still off
        move.l  #512,36(%a2)
        move.l  #0x50000,40(%a2)
        move.l  #3*512,44(%a2)
        move.l  %a2,%a1
        jsr     -456(%a6)

        moveq   #1,%d0
        bsr     motor                   | on
        bsr     index_seen
        move.b  %d0,0x60001

        moveq   #0,%d0
        bsr     motor                   | off again
        move.l  #0x444f4e45,0x60004     | "DONE"
        jmp     -6(%a6)                 | the library's first entry leads to the quit

| DoIO with the motor command; D0 the wanted state.
motor:  move.w  #9,28(%a2)
        move.l  %d0,36(%a2)
        move.l  %a2,%a1
        jsr     -456(%a6)
        rts

| One frame for a pulse already on its way, then the CIA-B ICR cleared and read again
| 30 frames later, into D0.
index_seen:
        moveq   #0,%d1
        bsr.s   frames
        move.b  0xbfdd00,%d0
        moveq   #29,%d1
        bsr.s   frames
        move.b  0xbfdd00,%d0
        rts

| D1 + 1 frame ends, seen in INTREQR.
frames: move.w  #0x0020,0xdff09c
wait:   btst    #5,0xdff01f
        beq.s   wait
        dbra    %d1,frames
        rts
