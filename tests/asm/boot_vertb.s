| link: 0x4000
| A boot block that lives on interrupts, as small demonstration disks do, started by the
| built-in boot ROM (SR 0: user mode, interrupt mask 0). It takes the vertical-blank
| interrupt (level 3) for its own counter, counts the level-6 interrupts on their way to the
| boot ROM's acknowledge routine, and leaves df0's motor running as the boot ROM left it, so
| the index pulse of the spinning disk reaches CIA-B once a revolution. The main loop counts
| its rounds.
|
| Results at 0x60000: +0 vertical-blank interrupts, +4 main loop rounds, +8 level-6
| interrupts.
        .text
        .ascii  "DOS"
        .byte   0
        .long   0                       | boot block checksum (made by the packer)
        .long   880
boot:
        move.l  #vertb,0x6c             | level 3
        move.l  #exter,0x78             | level 6
        move.w  #0xc020,0xdff09a        | INTENA: VERTB on
loop:   addq.l  #1,0x60004
        bra.s   loop

vertb:  addq.l  #1,0x60000
        move.w  #0x0020,0xdff09c        | acknowledge VERTB
        rte

exter:  addq.l  #1,0x60008
        jmp     0xf8001a                | the boot ROM's acknowledge and return
