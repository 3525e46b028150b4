| link: 0xF80000
| Dual playfield, four low-resolution planes. Playfield 1 (planes 1 and 3): plane 1 is
| 0xFFFF in words 0-9 of every line, plane 3 in words 5-14, so its colour is 1, 3, 2, 0 by
| quarters. Playfield 2 (planes 2 and 4): plane 2 is 0xF0F0 in words 8-19, plane 4 empty
| (colour 9), scrolled right by 4 pixels (BPLCON1 0x0040). Playfield 1 is in front above
| line 0x80, playfield 2 from line 0x80 on (the copper sets BPLCON2 0x0040 there).
| Colours: 0 0x000, 1 0xF00, 2 0x0F0, 3 0x00F, 9 0xFF0.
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
        lea     0x14000,%a1             | plane 2
        lea     0x18000,%a2             | plane 3
        lea     0x1c000,%a3             | plane 4
        move.w  #255,%d2
1:      moveq   #0,%d3                  | word index
2:      moveq   #0,%d0
        cmp.w   #10,%d3
        bcc.s   3f
        move.w  #0xffff,%d0
3:      move.w  %d0,(%a0)+
        moveq   #0,%d0
        cmp.w   #8,%d3
        bcs.s   4f
        move.w  #0xf0f0,%d0
4:      move.w  %d0,(%a1)+
        moveq   #0,%d0
        cmp.w   #5,%d3
        bcs.s   5f
        cmp.w   #15,%d3
        bcc.s   5f
        move.w  #0xffff,%d0
5:      move.w  %d0,(%a2)+
        clr.w   (%a3)+
        addq.w  #1,%d3
        cmp.w   #20,%d3
        bne.s   2b
        dbra    %d2,1b

        lea     0x1000,%a0
        move.l  #0x00e00001,(%a0)+
        move.l  #0x00e20000,(%a0)+
        move.l  #0x00e40001,(%a0)+
        move.l  #0x00e64000,(%a0)+
        move.l  #0x00e80001,(%a0)+
        move.l  #0x00ea8000,(%a0)+
        move.l  #0x00ec0001,(%a0)+
        move.l  #0x00eec000,(%a0)+
        move.l  #0x01040000,(%a0)+      | BPLCON2: playfield 1 in front
        move.l  #0x8007fffe,(%a0)+
        move.l  #0x01040040,(%a0)+      | BPLCON2: playfield 2 in front
        move.l  #0xfffffffe,(%a0)+

        move.w  #0x0000,0xdff180
        move.w  #0x0f00,0xdff182
        move.w  #0x00f0,0xdff184
        move.w  #0x000f,0xdff186
        move.w  #0x0ff0,0xdff192
        move.w  #0x4600,0xdff100        | BPLCON0: 4 planes, dual playfield, colour
        move.w  #0x0040,0xdff102        | playfield 2 scrolled by 4
        move.w  #0,0xdff108
        move.w  #0,0xdff10a
        move.w  #0x2c81,0xdff08e
        move.w  #0x2cc1,0xdff090
        move.w  #0x0038,0xdff092
        move.w  #0x00d0,0xdff094
        move.l  #0x1000,0xdff080
        move.w  #0x8380,0xdff096
idle:   bra.s   idle
