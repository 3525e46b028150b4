| link: 0xF80000
| Sprites over and under one low-resolution plane. The plane (0x10000) is 0xFFFF in the
| left ten words of every line and 0 in the right ten. BPLCON2 0x0008: sprite pair 0 is in
| front of the playfield, pairs 1 to 3 behind it.
|   sprite 0: x 0xE0, lines 0x50-0x57, DATA 0xFF00, DATB 0x0FF0 (in front)
|   sprite 2: x 0x118, lines 0x60-0x67, DATA 0xFFFF, DATB 0 (behind; across the plane's edge)
|   sprites 4 and 5 attached: x 0x180, lines 0x70-0x77, sprite 4 DATA 0xF0F0 DATB 0xCCCC,
|   sprite 5 DATA 0xFF00 DATB 0xAAAA (over the empty half)
| Colours: 0 0x000, 1 0x888, 16 + n n * 0x010 + 0x00F for n = 1 to 15 (the attached pair's
| colours), 17 0xF00, 18 0x0F0, 19 0x00F, 21 0xFF0. Unused sprites point at an empty one.
        .text
        .long   0x00080000
        .long   start
start:
        move.b  #3,0xbfe201
        move.b  #0,0xbfe001             | overlay off
        move.w  #0x7fff,0xdff09a
        move.w  #0x7fff,0xdff09c
        move.w  #0x7fff,0xdff096

        lea     0x10000,%a0
        move.w  #255,%d2
1:      moveq   #9,%d3
2:      move.w  #0xffff,(%a0)+
        dbra    %d3,2b
        moveq   #9,%d3
3:      move.w  #0,(%a0)+
        dbra    %d3,3b
        dbra    %d2,1b

        | sprite 0 at 0x8000: POS, CTL, 8 lines of DATA/DATB, end
        lea     0x8000,%a0
        move.w  #0x5070,(%a0)+          | VSTART 0x50, HSTART 0xE0 >> 1
        move.w  #0x5800,(%a0)+          | VSTOP 0x58
        moveq   #7,%d3
4:      move.w  #0xff00,(%a0)+
        move.w  #0x0ff0,(%a0)+
        dbra    %d3,4b
        clr.l   (%a0)+
        | sprite 2 at 0x8100
        lea     0x8100,%a0
        move.w  #0x608c,(%a0)+          | VSTART 0x60, HSTART 0x118 >> 1
        move.w  #0x6800,(%a0)+
        moveq   #7,%d3
5:      move.w  #0xffff,(%a0)+
        move.w  #0x0000,(%a0)+
        dbra    %d3,5b
        clr.l   (%a0)+
        | sprite 4 at 0x8200, sprite 5 (attached) at 0x8300
        lea     0x8200,%a0
        move.w  #0x70c0,(%a0)+          | VSTART 0x70, HSTART 0x180 >> 1
        move.w  #0x7800,(%a0)+
        moveq   #7,%d3
6:      move.w  #0xf0f0,(%a0)+
        move.w  #0xcccc,(%a0)+
        dbra    %d3,6b
        clr.l   (%a0)+
        lea     0x8300,%a0
        move.w  #0x70c0,(%a0)+
        move.w  #0x7880,(%a0)+          | attach
        moveq   #7,%d3
7:      move.w  #0xff00,(%a0)+
        move.w  #0xaaaa,(%a0)+
        dbra    %d3,7b
        clr.l   (%a0)+
        clr.l   0x8800                  | the empty sprite

        lea     0x1000,%a0              | copper list
        move.l  #0x00e00001,(%a0)+
        move.l  #0x00e20000,(%a0)+
        lea     sprite_places(%pc),%a1
        move.w  #0x0120,%d0
        moveq   #7,%d3
8:      move.w  %d0,(%a0)+              | SPRxPTH
        move.w  #0,(%a0)+
        addq.w  #2,%d0
        move.w  %d0,(%a0)+              | SPRxPTL
        move.w  (%a1)+,(%a0)+
        addq.w  #2,%d0
        dbra    %d3,8b
        move.l  #0xfffffffe,(%a0)+

        lea     0xdff180,%a0
        moveq   #31,%d3
9:      clr.w   (%a0)+
        dbra    %d3,9b
        move.w  #0x0888,0xdff182
        lea     0xdff1a2,%a0            | colours 17-31: n * 0x010 + 0x00F
        move.w  #0x001f,%d0
        moveq   #14,%d3
10:     move.w  %d0,(%a0)+
        add.w   #0x0010,%d0
        dbra    %d3,10b
        move.w  #0x0f00,0xdff1a2
        move.w  #0x00f0,0xdff1a4
        move.w  #0x000f,0xdff1a6
        move.w  #0x0ff0,0xdff1aa

        move.w  #0x1200,0xdff100        | one plane
        move.w  #0,0xdff102
        move.w  #0x0008,0xdff104        | BPLCON2: PF2P 1
        move.w  #0,0xdff108
        move.w  #0x2c81,0xdff08e
        move.w  #0x2cc1,0xdff090
        move.w  #0x0038,0xdff092
        move.w  #0x00d0,0xdff094
        move.l  #0x1000,0xdff080
        move.w  #0x83a0,0xdff096        | DMACON: master, bitplanes, copper, sprites
idle:   bra.s   idle

sprite_places:
        .word   0x8000, 0x8800, 0x8100, 0x8800, 0x8200, 0x8300, 0x8800, 0x8800
