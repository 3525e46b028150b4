// The headless host: the machine without a window, a sound output or an input device, for
// headless-run, the processor tools and the tests. It implements the calls of the host/
// headers with no library beneath them:
// - the screen is 320 x 240 16-bit pixels in memory (red 5, green 6 and blue 5 bits, the
//   format of SDL's own 16-bit screens, so a picture is the one the program would show),
//   rows of whole 32-bit words; present_rows has nothing to show;
// - every full sound block goes no further than the mixer's block hook (sound_block_hook,
//   where a capture takes it); the mixer goes on in the same block;
// - there are no events: the mouse words and the key ring hold what a test puts there;
// - there is no menu, no joystick and no sound device: the settings stay as they are set.
#pragma once
#include "core/types.h"

constexpr int headless_screen_width = 320;
constexpr int headless_screen_height = 240;

// A screen pixel's red, green and blue as 8-bit values, each channel's top bits repeated
// below its own so that the whole range is reached (white is 255, 255, 255).
struct pixel_rgb {
  u8 r;
  u8 g;
  u8 b;
};
pixel_rgb headless_pixel_rgb(u16 pixel);

// A screen of that size made before the machine display opens, which open_machine_display
// then keeps, as the program's start-up menu makes its 384 x 216 one (tests).
void headless_make_screen(int width, int height);

// Mouse counters and buttons back to 0.
void reset_headless_input();
