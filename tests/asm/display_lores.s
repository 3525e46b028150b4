| link: 0xF80000
| Two low-resolution planes in the standard 320 x 256 window (DIWSTRT 0x2C81, DIWSTOP
| 0x2CC1, DDFSTRT 0x38, DDFSTOP 0xD0). Plane 1 (0x10000) holds 0xF0F0 on even picture lines
| and 0x0F0F on odd ones; plane 2 (0x14000) holds 0x8001 in the first word of every line and
| 0xFF00 in the other 19. Colours: 0 0x123, 1 0xF00, 2 0x0F0, 3 0x00F. The copper list
| (0x1000) points both planes every frame, clears BPLCON1 at the top, and from line 0x80 on
| scrolls playfield 1 by 3 pixels and playfield 2 by 5 (BPLCON1 0x0053).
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
        moveq   #0,%d2                  | picture line
1:      move.w  #0xf0f0,%d0
        btst    #0,%d2
        beq.s   2f
        move.w  #0x0f0f,%d0
2:      moveq   #19,%d3
3:      move.w  %d0,(%a0)+
        dbra    %d3,3b
        addq.w  #1,%d2
        cmp.w   #256,%d2
        bne.s   1b

        lea     0x14000,%a0             | plane 2
        move.w  #255,%d2
4:      move.w  #0x8001,(%a0)+
        moveq   #18,%d3
5:      move.w  #0xff00,(%a0)+
        dbra    %d3,5b
        dbra    %d2,4b

        lea     0x1000,%a0              | copper list
        move.l  #0x00e00001,(%a0)+      | BPL1PTH
        move.l  #0x00e20000,(%a0)+      | BPL1PTL
        move.l  #0x00e40001,(%a0)+      | BPL2PTH
        move.l  #0x00e64000,(%a0)+      | BPL2PTL
        move.l  #0x01020000,(%a0)+      | BPLCON1 0
        move.l  #0x8007fffe,(%a0)+      | WAIT line 0x80
        move.l  #0x01020053,(%a0)+      | BPLCON1 0x0053
        move.l  #0xfffffffe,(%a0)+

        move.w  #0x0123,0xdff180
        move.w  #0x0f00,0xdff182
        move.w  #0x00f0,0xdff184
        move.w  #0x000f,0xdff186
        move.w  #0x2200,0xdff100        | BPLCON0: 2 planes, colour
        move.w  #0x0000,0xdff102
        move.w  #0x0000,0xdff104
        move.w  #0,0xdff108
        move.w  #0,0xdff10a
        move.w  #0x2c81,0xdff08e
        move.w  #0x2cc1,0xdff090
        move.w  #0x0038,0xdff092
        move.w  #0x00d0,0xdff094
        move.l  #0x1000,0xdff080        | COP1LC
        move.w  #0x8380,0xdff096        | DMACON: master, bitplanes, copper
idle:   bra.s   idle
