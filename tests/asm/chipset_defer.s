| link: 0xF80000
| Enables VERTB while it is already requested, at the start of a slice, with the mask at 0:
| the level is parked and the slice cut short, so the handler runs a few instructions later.
| 0x100 long: D0 (instructions counted after the INTENA write) when the handler ran;
| 0x104 long: handler entries.
        .text
        .long   0x00080000
        .long   start
        .long   0, 0, 0
start:
        move.b  #3,0xbfe201
        move.b  #0,0xbfe001
        move.l  #vertb,0x6c
        move.w  #0x7fff,0xdff09a
        move.w  #0x8020,0xdff09c        | VERTB requested, not yet enabled
        move.w  #0x2000,%sr
        move.w  0xdff006,%d2            | beam position now ...
sync:   move.w  0xdff006,%d1            | ... and again until a new slice sees another one
        cmp.w   %d1,%d2
        beq.s   sync
        moveq   #0,%d0
        move.w  #0xc020,0xdff09a        | INTENA: master and VERTB
        .rept   60
        addq.l  #1,%d0
        .endr
        .word   0x4e7b                  | not reached when the interrupt comes in time
idle:   bra.s   idle

vertb:  move.l  %d0,0x100
        addq.l  #1,0x104
        move.w  #0x7fff,0xdff09a
        .word   0x4e7b
        rte
