| link: 0xF80000
| Plays a square wave on channel 0 and a short sample on channel 1 by audio DMA.
| Channel 0: four words, four bytes of +100 then four of -100, period 400, volume 32.
| Channel 1: bytes 1 to 8, period 300, volume 64; after its fifth interrupt (the start and
| the beginning of the last word of each of the first four passes) the handler silences it
| and stops its DMA and interrupt.
| 0x100 long: AUD0 interrupts; 0x104 long: AUD1 interrupts; 0x108 long: frame ends;
| 0x200 + 4n long: AUD0 interrupts counted when frame end n came (n below 64).
        .text
        .long   0x00080000              | reset stack pointer
        .long   start                   | reset program counter
        .long   0, 0, 0                 | the long at 16 stays 0
start:
        move.b  #3,0xbfe201             | CIA-A DDRA: overlay and LED lines are outputs
        move.b  #0,0xbfe001             | overlay off: chip RAM at address 0
        move.w  #0x7fff,0xdff09a        | INTENA: everything off
        move.w  #0x7fff,0xdff09c        | INTREQ: nothing requested
        move.w  #0x7fff,0xdff096        | DMACON: everything off
        move.w  #0x00ff,0xdff09e        | ADKCON: no attach modulation
        clr.l   0x100
        clr.l   0x104
        clr.l   0x108
        move.l  #0x64646464,0x1000      | square wave: +100 x 4, -100 x 4
        move.l  #0x9c9c9c9c,0x1004
        move.l  #0x01020304,0x1010      | sample: 1 to 8
        move.l  #0x05060708,0x1014
        move.l  #vertb,0x6c             | level 3 autovector
        move.l  #audio,0x70             | level 4 autovector

        move.l  #0x1000,0xdff0a0        | AUD0LCH/AUD0LCL
        move.w  #4,0xdff0a4             | AUD0LEN: 4 words
        move.w  #400,0xdff0a6           | AUD0PER
        move.w  #32,0xdff0a8            | AUD0VOL
        move.l  #0x1010,0xdff0b0        | AUD1LCH/AUD1LCL
        move.w  #4,0xdff0b4             | AUD1LEN
        move.w  #300,0xdff0b6           | AUD1PER
        move.w  #64,0xdff0b8            | AUD1VOL: full volume

        move.w  #0xc1a0,0xdff09a        | INTENA: master, AUD1, AUD0, VERTB
        move.w  #0x8203,0xdff096        | DMACON: DMAEN, AUD1, AUD0
        move.w  #0x2000,%sr             | supervisor, mask 0
idle:   stop    #0x2000
        bra.s   idle

vertb:  movem.l %d0/%a0,-(%sp)
        move.l  0x108,%d0
        cmp.l   #64,%d0
        bcc.s   1f
        lsl.l   #2,%d0
        move.l  %d0,%a0
        move.l  0x100,0x200(%a0)        | AUD0 count at this frame end
1:      addq.l  #1,0x108
        move.w  #0x0020,0xdff09c        | acknowledge VERTB
        movem.l (%sp)+,%d0/%a0
        rte

audio:  move.w  %d0,-(%sp)
        move.w  0xdff01e,%d0            | INTREQR
        and.w   0xdff01c,%d0            | only the enabled requests (INTENAR)
        btst    #7,%d0
        beq.s   2f
        move.w  #0x0080,0xdff09c        | acknowledge AUD0
        addq.l  #1,0x100
2:      btst    #8,%d0
        beq.s   3f
        move.w  #0x0100,0xdff09c        | acknowledge AUD1
        addq.l  #1,0x104
        cmp.l   #5,0x104
        bne.s   3f
        move.w  #0,0xdff0b8             | AUD1VOL: silent
        move.w  #0x0002,0xdff096        | DMACON: AUD1 off
        move.w  #0x0100,0xdff09a        | INTENA: AUD1 off
3:      move.w  (%sp)+,%d0
        rte
