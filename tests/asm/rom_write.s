| link: 0xF80000
| Writes into its own ROM as a program may by mistake: first through the overlay at address
| 0 that the reset leaves on, then at 0xF80000 and above in every width, and at the end of
| the ROM area. Then it copies what the ROM holds there into chip RAM.
| 0x100: the 12 bytes at `target` as read after the writes; 0x10C long: the ROM's last long.
        .text
        .long   0x00080000
        .long   start
        .long   0, 0, 0
start:
        move.w  #0xaaaa,target-0xf80000 | the ROM seen at address 0
        move.b  #3,0xbfe201
        move.b  #0,0xbfe001             | overlay off: chip RAM at address 0
        move.b  #0x55,target+4
        move.w  #0x5555,target+6
        move.l  #0x55555555,target+8
        move.l  #0x55555555,0xfffffc
        lea     target,%a0
        lea     0x100,%a1
        move.l  (%a0)+,(%a1)+
        move.l  (%a0)+,(%a1)+
        move.l  (%a0)+,(%a1)+
        move.l  0xfffffc,(%a1)
        .word   0x4e7b                  | leave the run loop
idle:   bra.s   idle

        .balign 4
target: .long   0x11223344, 0x66778899, 0xccddeeff
