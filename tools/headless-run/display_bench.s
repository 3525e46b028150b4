| link: 0xF80000
| The display benchmark: five low-resolution planes (320 x 256), a copper list that changes
| COLOR00 at the start of every line and COLOR01 in the middle of it, and all eight sprites,
| 64 lines tall, which the vertical-blank interrupt moves one pixel right every frame.
        .text
        .long   0x00080000
        .long   start
start:
        move.b  #3,0xbfe201
        move.b  #0,0xbfe001             | overlay off
        move.w  #0x7fff,0xdff09a
        move.w  #0x7fff,0xdff09c
        move.w  #0x7fff,0xdff096

        | planes at 0x20000 + n * 0x2800, 10240 bytes each: word w of plane n is w * (n + 3)
        lea     0x20000,%a0
        moveq   #0,%d1                  | plane
1:      moveq   #0,%d0
        move.w  #5119,%d3
        move.w  %d1,%d2
        addq.w  #3,%d2
2:      move.w  %d0,(%a0)+
        add.w   %d2,%d0
        dbra    %d3,2b
        addq.w  #1,%d1
        cmp.w   #5,%d1
        bne.s   1b

        | sprite n at 0x10000 + n * 0x200: x 0x60 + n * 0x24, lines 0x40 + n * 0x10 for 64
        lea     0x10000,%a0
        moveq   #0,%d1
3:      move.l  %d1,%d0
        lsl.l   #8,%d0
        add.l   %d0,%d0                 | n * 0x200
        lea     0x10000,%a0
        add.l   %d0,%a0
        move.w  %d1,%d0
        lsl.w   #4,%d0
        add.w   #0x40,%d0               | VSTART
        move.w  %d0,%d2
        lsl.w   #8,%d2
        move.w  %d1,%d4
        mulu    #0x12,%d4
        add.w   #0x30,%d4               | HSTART / 2
        or.w    %d4,%d2
        move.w  %d2,(%a0)+              | POS
        add.w   #64,%d0                 | VSTOP
        lsl.w   #8,%d0
        move.w  %d0,(%a0)+              | CTL
        moveq   #63,%d3
4:      move.w  #0xf00f,(%a0)+
        move.w  #0x3cc3,(%a0)+
        dbra    %d3,4b
        clr.l   (%a0)+
        addq.w  #1,%d1
        cmp.w   #8,%d1
        bne.s   3b

        | copper list at 0x1000: plane and sprite pointers, then every line
        lea     0x1000,%a0
        move.w  #0x00e0,%d0
        move.l  #0x20000,%d2
        moveq   #4,%d3
5:      move.w  %d0,(%a0)+
        swap    %d2
        move.w  %d2,(%a0)+
        swap    %d2
        addq.w  #2,%d0
        move.w  %d0,(%a0)+
        move.w  %d2,(%a0)+
        addq.w  #2,%d0
        add.l   #0x2800,%d2
        dbra    %d3,5b
        move.w  #0x0120,%d0
        move.l  #0x10000,%d2
        moveq   #7,%d3
6:      move.w  %d0,(%a0)+
        swap    %d2
        move.w  %d2,(%a0)+
        swap    %d2
        addq.w  #2,%d0
        move.w  %d0,(%a0)+
        move.w  %d2,(%a0)+
        addq.w  #2,%d0
        add.l   #0x200,%d2
        dbra    %d3,6b
        move.w  #0x2c,%d1               | line
7:      cmp.w   #0x100,%d1
        bne.s   8f
        move.l  #0xffdffffe,(%a0)+      | past line 255
8:      move.w  %d1,%d0
        lsl.w   #8,%d0
        or.w    #0x07,%d0
        move.w  %d0,(%a0)+              | WAIT line, colour clock 0x06
        move.w  #0xfffe,(%a0)+
        move.w  #0x0180,(%a0)+
        move.w  %d1,%d2
        mulu    #0x0123,%d2
        and.w   #0x0fff,%d2
        move.w  %d2,(%a0)+              | COLOR00
        or.w    #0x81,%d0
        move.w  %d0,(%a0)+              | WAIT line, colour clock 0x80
        move.w  #0xfffe,(%a0)+
        move.w  #0x0182,(%a0)+
        not.w   %d2
        and.w   #0x0fff,%d2
        move.w  %d2,(%a0)+              | COLOR01
        addq.w  #1,%d1
        cmp.w   #0x12c,%d1
        bne.s   7b
        move.l  #0xfffffffe,(%a0)+

        lea     0xdff184,%a0            | colours 2-31
        move.w  #0x0137,%d0
        moveq   #29,%d3
9:      move.w  %d0,(%a0)+
        add.w   #0x0351,%d0
        dbra    %d3,9b

        move.w  #0x5200,0xdff100        | five planes
        move.w  #0x0000,0xdff102
        move.w  #0x0024,0xdff104        | sprites in front
        move.w  #0,0xdff108
        move.w  #0,0xdff10a
        move.w  #0x2c81,0xdff08e
        move.w  #0x2cc1,0xdff090
        move.w  #0x0038,0xdff092
        move.w  #0x00d0,0xdff094
        move.l  #0x1000,0xdff080
        move.l  #vertb,0x6c
        move.w  #0x83a0,0xdff096        | master, bitplanes, copper, sprites
        move.w  #0xc020,0xdff09a        | VERTB
        move.w  #0x2000,%sr
        moveq   #0,%d7
idle:   addq.l  #1,%d7
        bra.s   idle

| Every sprite one pixel right (its HSTART / 2 byte in POS, wrapping).
vertb:  movem.l %d0/%a0,-(%sp)
        lea     0x10001,%a0
        moveq   #7,%d0
1:      addq.b  #1,(%a0)
        add.w   #0x200,%a0
        dbra    %d0,1b
        move.w  #0x0020,0xdff09c
        movem.l (%sp)+,%d0/%a0
        rte
