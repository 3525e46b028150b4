| link: 0xF80000
| A copper gradient on a screen without planes: COLOR00 is 0x00F from line 0, n * 0x111 on
| lines 0x30 + n (n = 0 to 15), 0xFFF from line 0x40, turns 0xF00 in the middle of line 0x50
| (WAIT for colour clock 0x60) and 0x0F0 from line 0x60 on.
        .text
        .long   0x00080000
        .long   start
start:
        move.b  #3,0xbfe201
        move.b  #0,0xbfe001             | overlay off
        move.w  #0x7fff,0xdff09a
        move.w  #0x7fff,0xdff09c
        move.w  #0x7fff,0xdff096

        lea     0x1000,%a0              | copper list
        move.l  #0x0180000f,(%a0)+      | COLOR00 0x00F
        move.w  #0x3007,%d0             | WAIT line 0x30 + n
        moveq   #0,%d1                  | n * 0x111
        moveq   #15,%d2
1:      move.w  %d0,(%a0)+
        move.w  #0xfffe,(%a0)+
        move.w  #0x0180,(%a0)+
        move.w  %d1,(%a0)+
        add.w   #0x0100,%d0
        add.w   #0x0111,%d1
        dbra    %d2,1b
        move.l  #0x4007fffe,(%a0)+
        move.l  #0x01800fff,(%a0)+
        move.l  #0x5061fffe,(%a0)+      | WAIT line 0x50, colour clock 0x60
        move.l  #0x01800f00,(%a0)+
        move.l  #0x6007fffe,(%a0)+
        move.l  #0x018000f0,(%a0)+
        move.l  #0xfffffffe,(%a0)+

        move.w  #0x0200,0xdff100        | BPLCON0: no planes, colour
        move.l  #0x1000,0xdff080        | COP1LC
        move.w  #0x8280,0xdff096        | DMACON: master, copper
idle:   bra.s   idle
