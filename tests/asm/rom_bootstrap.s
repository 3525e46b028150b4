| link: 0xF80000
| An 8 KB bootstrap ROM: it writes a small Kickstart into the upper half of the ROM area,
| where the bootstrap shadow lets writes through, then from chip RAM makes one write below
| the upper half, which ends the shadow and puts the Kickstart at 0xF80000 too, and jumps
| to it. The Kickstart marks chip RAM and leaves the run loop.
| 0x100 long: "KICK" once the Kickstart runs; 0x104 long: 0xFC0004 read back before the jump.
        .text
        .long   0x00080000
        .long   start
        .long   0, 0, 0
start:
        move.b  #3,0xbfe201
        move.b  #0,0xbfe001             | overlay off: chip RAM at address 0
        lea     kickstart,%a0
        lea     0xfc0000,%a1
        move.w  #(kickstart_end-kickstart)/2-1,%d0
copy:   move.w  (%a0)+,(%a1)+
        dbra    %d0,copy
        move.l  0xfc0004,0x104
        lea     trampoline,%a0
        lea     0x1000,%a1
        move.w  #(trampoline_end-trampoline)/2-1,%d0
place:  move.w  (%a0)+,(%a1)+
        dbra    %d0,place
        jmp     0x1000

| Runs in chip RAM: the ROM area below it changes under the write.
trampoline:
        move.w  #0,0xf80100             | below the upper half: the shadow ends
        jmp     0xf80008
trampoline_end:

| The Kickstart, as it stands from 0xFC0000 and, once the shadow is off, from 0xF80000.
kickstart:
        .long   0x00080000
        .long   0x00f80008
        move.l  #0x4b49434b,0x100       | "KICK"
        .word   0x4e7b                  | leave the run loop
        bra.s   .
kickstart_end:
