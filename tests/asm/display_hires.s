| link: 0xF80000
| Two high-resolution planes, 640 x 256 (DDFSTRT 0x3C, DDFSTOP 0xD4, standard window).
| Plane 1 (0x10000) holds 0xCCCC on even picture lines and 0x3333 on odd ones; plane 2
| (0x18000) holds 0xAAAA in the first word of every line and 0xFF00 in the other 39.
| Colours: 0 0x000, 1 0xF80, 2 0x08F, 3 0xFFF.
        .text
        .long   0x00080000
        .long   start
start:
        move.b  #3,0xbfe201
        move.b  #0,0xbfe001             | overlay off
        move.w  #0x7fff,0xdff09a
        move.w  #0x7fff,0xdff09c
        move.w  #0x7fff,0xdff096

        lea     0x10000,%a0             | plane 1
        moveq   #0,%d2
1:      move.w  #0xcccc,%d0
        btst    #0,%d2
        beq.s   2f
        move.w  #0x3333,%d0
2:      moveq   #39,%d3
3:      move.w  %d0,(%a0)+
        dbra    %d3,3b
        addq.w  #1,%d2
        cmp.w   #256,%d2
        bne.s   1b

        lea     0x18000,%a0             | plane 2
        move.w  #255,%d2
4:      move.w  #0xaaaa,(%a0)+
        moveq   #38,%d3
5:      move.w  #0xff00,(%a0)+
        dbra    %d3,5b
        dbra    %d2,4b

        lea     0x1000,%a0
        move.l  #0x00e00001,(%a0)+
        move.l  #0x00e20000,(%a0)+
        move.l  #0x00e40001,(%a0)+
        move.l  #0x00e68000,(%a0)+
        move.l  #0xfffffffe,(%a0)+

        move.w  #0x0000,0xdff180
        move.w  #0x0f80,0xdff182
        move.w  #0x008f,0xdff184
        move.w  #0x0fff,0xdff186
        move.w  #0xa200,0xdff100        | BPLCON0: high resolution, 2 planes, colour
        move.w  #0,0xdff102
        move.w  #0,0xdff104
        move.w  #0,0xdff108
        move.w  #0,0xdff10a
        move.w  #0x2c81,0xdff08e
        move.w  #0x2cc1,0xdff090
        move.w  #0x003c,0xdff092
        move.w  #0x00d4,0xdff094
        move.l  #0x1000,0xdff080
        move.w  #0x8380,0xdff096
idle:   bra.s   idle
