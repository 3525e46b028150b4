| link: 0xF80000
| STOP with the interrupt mask at 0 waits for the vertical blank; the code after STOP
| records what the handler had done by then and leaves the run loop.
| 0x100 long: handler entries; 0x104 long: handler entries seen right after STOP;
| 0x108 word: VHPOSR right after STOP; 0x10A word: marker 0x5A5A once past STOP.
        .text
        .long   0x00080000
        .long   start
        .long   0, 0, 0
start:
        move.b  #3,0xbfe201
        move.b  #0,0xbfe001
        move.l  #vertb,0x6c
        move.w  #0x7fff,0xdff09a
        move.w  #0x7fff,0xdff09c
        move.w  #0xc020,0xdff09a
        stop    #0x2000
        move.l  0x100,0x104
        move.w  0xdff006,0x108
        move.w  #0x5a5a,0x10a
        .word   0x4e7b
idle:   bra.s   idle

vertb:  addq.l  #1,0x100
        move.w  #0x0020,0xdff09c
        rte
