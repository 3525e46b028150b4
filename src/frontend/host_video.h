// The one host screen on which the machine's picture and the menus appear: SDL video start,
// the machine display (pixel pointer, pitch and the colour table in the screen's pixel
// format), the lock around each frame's drawing, row pushes, blanking and close.
// Free of SDL types so the machine's drawing code can use it.
#pragma once
#include "core/types.h"

struct SDL_Surface;

extern SDL_Surface *host_screen;
// The machine picture's size (320 x 240): the width of every row push.
extern int display_width;
extern int display_height;
// The screen's pixels, bytes per row and size in pixels, cached once by
// open_machine_display for the drawing code; null and 0 while no display is open.
extern u8 *screen_pixels;
extern int screen_pitch;
extern int screen_width;
extern int screen_height;

// Width and shift of one colour channel of the screen's pixel format, from its mask: the
// width is the number of set bits, the shift the number of zero bits below the lowest set
// bit (0 for an empty mask).
struct channel_layout {
  unsigned width;
  unsigned shift;
};
channel_layout channel_layout_of(u32 mask);

// Starts SDL's video; 1, or 0 after printing why to the error stream.
int start_sdl_video();
// Sets up the 320 x 240 16-bit machine display, making a screen only when none exists;
// 1, or 0 after printing why to the error stream.
int open_machine_display();
void close_host_video();
// Fills the screen black and shows the machine area.
void blank_host_screen();
// Around each drawn frame; lock_host_screen always answers 1.
int lock_host_screen();
void unlock_host_screen();
// Shows rows first_row to last_row (inclusive) of the machine picture; entered and left
// with the screen locked.
void present_rows(int first_row, int last_row);
// The host drives the emulated mouse: always 1.
int mouse_emulation_wanted();

// The host's millisecond ticks and sleep, for the frame pacing.
u32 host_ticks_ms();
void host_delay_ms(u32 milliseconds);
