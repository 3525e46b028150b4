// The one host screen on which the machine's picture (and later the menus) appear.
// Free of SDL types so the machine's drawing code can use it.
#pragma once
#include "core/types.h"

struct SDL_Surface;

extern SDL_Surface *host_screen;
// The machine picture's size: the width of every row push.
extern int display_width;
extern int display_height;
// The locked screen's pixels and bytes per row, cached once by open_machine_display.
extern u8 *screen_pixels;
extern int screen_pitch;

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
