// The handheld's SDL video driver shows the program's screen surface, whatever its size,
// scaled on its 480 x 272 display. The desktop stand-in does the same in a window of twice
// that display, 960 x 544: the program gets a 16-bit software surface of the size it asked
// for and draws into it exactly as on the handheld, and every update or flip of that
// surface is shown stretched, nearest neighbour, in the window.
//
// With SDL's dummy driver (the front-end's tests) nothing is shown anywhere: the
// program then gets SDL's own screen at its own size, with no window and no stretch.
//
// The front-end makes, updates, flips and frees its screen through these calls in place of
// SDL's; for any other surface they are SDL's own calls.
#pragma once

struct SDL_Rect;
struct SDL_Surface;

constexpr int platform_window_width = 960;
constexpr int platform_window_height = 544;

// As SDL_SetVideoMode: the screen the program draws into, or null (SDL_GetError says why).
SDL_Surface *platform_set_video_mode(int width, int height, int bits_per_pixel, unsigned flags);
// As SDL_UpdateRect: shows that part of the screen (a width or height of 0 is the whole).
void platform_update_rect(SDL_Surface *screen, int x, int y, int w, int h);
// As SDL_UpdateRects: shows those parts of the screen together.
void platform_update_rects(SDL_Surface *screen, int count, const SDL_Rect *rects);
// As SDL_Flip: shows the whole screen.
int platform_flip(SDL_Surface *screen);
// Lets the screen go (before SDL's video is closed).
void platform_free_screen(SDL_Surface *screen);

// --- Host-side views of the stand-in, for tests ---

// Automatic scales unless SDL's driver is the dummy one; on and off force it, so that the
// stretch can be tried without a display.
enum class platform_scaling { automatic, on, off };
void platform_set_scaling(platform_scaling mode);
// The window the program's screen is stretched into, or null while it is not stretched.
SDL_Surface *platform_window();
