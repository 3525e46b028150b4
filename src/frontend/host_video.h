// The one host screen on which the machine's picture and the menus appear: the SDL side of
// host/host_screen.h (video start, the machine display with the colour table in the
// screen's pixel format, the lock around each frame's drawing, row pushes, blanking and
// close), and what the menus share of the screen.
#pragma once
#include "core/types.h"
#include "host/host_screen.h"

struct SDL_Surface;

extern SDL_Surface *host_screen;
// The machine picture's size (320 x 240): the width of every row push.
extern int display_width;
extern int display_height;

// Width and shift of one colour channel of the screen's pixel format, from its mask: the
// width is the number of set bits, the shift the number of zero bits below the lowest set
// bit (0 for an empty mask).
struct channel_layout {
  unsigned width;
  unsigned shift;
};
channel_layout channel_layout_of(u32 mask);
