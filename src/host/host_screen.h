// What the machine asks of the screen it is shown on: the video start, the machine display
// with its rows of 16-bit pixels, the lock around a frame's drawing, the push of finished
// rows, blanking, and the millisecond clock that paces the frames.
#pragma once
#include "core/types.h"

// The screen's pixels, bytes per row and size in pixels, set when the machine display
// opens; null and 0 while none is open. The colour table is built for its pixel format then.
extern u8 *screen_pixels;
extern int screen_pitch;
extern int screen_width;
extern int screen_height;

// Starts the host's video; 1, or 0 after printing why to the error stream.
int start_sdl_video();
// Sets up the 320 x 240 16-bit machine display (colour table, mouse and key state from
// nothing); 1, or 0 after printing why to the error stream.
int open_machine_display();
// Lets the screen go, then calls the drawing code's display_leave_hook.
void close_host_video();
// Fills the screen black and shows it.
void blank_host_screen();
// Around each drawn frame; lock_host_screen answers 1 when the rows may be written.
int lock_host_screen();
void unlock_host_screen();
// Shows rows first_row to last_row (inclusive), just written; entered and left locked.
void present_rows(int first_row, int last_row);

// The host's millisecond ticks and sleep, for the frame pacing.
u32 host_ticks_ms();
void host_delay_ms(u32 milliseconds);
