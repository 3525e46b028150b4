| link: 0xF80000
| A copper list in chip RAM waits for line 100, colour clock 0x40, and then requests the
| copper interrupt; the level 3 handler records where the beam was and leaves the run loop.
| 0x100 word: VHPOSR in the handler; 0x102 word: INTREQR in the handler;
| 0x104 long: handler entries.
        .text
        .long   0x00080000
        .long   start
        .long   0, 0, 0
start:
        move.b  #3,0xbfe201
        move.b  #0,0xbfe001             | overlay off
        move.l  #coper,0x6c
        move.w  #0x7fff,0xdff09a
        move.w  #0x7fff,0xdff09c
        move.w  #0x7fff,0xdff096        | DMACON: all DMA off
        lea     0x1000,%a0              | the copper list
        move.l  #0x6441fffe,(%a0)+      | WAIT line 0x64, colour clock 0x40
        move.l  #0x009c8010,(%a0)+      | MOVE INTREQ := SET | COPER
        move.l  #0xfffffffe,(%a0)+      | end of list
        move.l  #0x1000,0xdff080        | COP1LC
        move.w  #0xc010,0xdff09a        | INTENA: master and COPER
        move.w  #0x2000,%sr
        move.w  #0x8280,0xdff096        | DMACON: master and copper DMA on
idle:   bra.s   idle

coper:  move.w  0xdff006,0x100
        move.w  0xdff01e,0x102
        addq.l  #1,0x104
        move.w  #0x0010,0xdff09c        | acknowledge COPER
        .word   0x4e7b                  | leave the run loop
        rte
