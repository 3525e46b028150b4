| link: 0xF80000
| A Kickstart stand-in for runs of the whole program: it sets the background colour, turns
| the vertical-blank interrupt on and counts frames at 0x100 while it waits for ever. The
| background colour follows the count, so every frame differs from the one before.
        .text
        .long   0x00080000              | reset stack pointer
        .long   start                   | reset program counter
start:
        move.b  #3,0xbfe201             | CIA-A DDRA: overlay and LED lines are outputs
        move.b  #0,0xbfe001             | overlay off: chip RAM at address 0
        move.l  #vertb,0x6c             | level 3 autovector
        move.w  #0x7fff,0xdff09a        | INTENA: everything off
        move.w  #0x7fff,0xdff09c        | INTREQ: nothing requested
        move.w  #0x0248,0xdff180        | COLOR00: dark blue
        move.w  #0xc020,0xdff09a        | INTENA: master enable and VERTB
        move.w  #0x2000,%sr             | supervisor, mask 0
wait:   bra.s   wait

vertb:  addq.l  #1,0x100
        move.w  0x102,0xdff180          | COLOR00: the low word of the count
        move.w  #0x0020,0xdff09c        | acknowledge VERTB
        rte
