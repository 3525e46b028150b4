| link: 0xF80000
| Counts vertical-blank interrupts in chip RAM and leaves the run loop after the fifth.
| 0x100 long: VERTB count; 0x104 word: VHPOSR at the first handler entry;
| 0x106 word: INTREQR at the first handler entry.
        .text
        .long   0x00080000              | reset stack pointer
        .long   start                   | reset program counter
        .long   0, 0, 0                 | the long at 16 stays 0: MOVEC leaves the run loop
start:
        move.b  #3,0xbfe201             | CIA-A DDRA: overlay and LED lines are outputs
        move.b  #0,0xbfe001             | overlay off: chip RAM at address 0
        move.l  #vertb,0x6c             | level 3 autovector
        move.w  #0x7fff,0xdff09a        | INTENA: everything off
        move.w  #0x7fff,0xdff09c        | INTREQ: nothing requested
        move.w  #0xc020,0xdff09a        | INTENA: master enable and VERTB
        move.w  #0x2000,%sr             | supervisor, mask 0
wait:   cmp.l   #5,0x100
        bne.s   wait
        .word   0x4e7b                  | leave the run loop
        bra.s   wait

vertb:  tst.l   0x100
        bne.s   counted
        move.w  0xdff006,0x104
        move.w  0xdff01e,0x106
counted:
        addq.l  #1,0x100
        move.w  #0x0020,0xdff09c        | acknowledge VERTB
        rte
