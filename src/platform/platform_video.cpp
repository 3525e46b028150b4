// The handheld's scaled screen on a desktop: the program's surface stretched into a
// 960 x 544 window (see platform_video.h).
#include "platform/platform_video.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "core/types.h"

namespace {

// Only a 16-bit screen is stretched: the program asks for nothing else.
constexpr int scaled_depth = 16;
// The window is 32-bit whatever the program asked for: a 16-bit window would have SDL
// convert every pixel of it again at each update, several times the cost of the stretch.
constexpr int window_depth = 32;

platform_scaling scaling = platform_scaling::automatic;
SDL_Surface *window;          // SDL's screen: the window
SDL_Surface *program_screen;  // the surface the program draws into

// The program's column and row shown by each window column and row.
u16 source_column[platform_window_width];
u16 source_row[platform_window_height];
// The window pixel of every 16-bit program pixel.
u32 window_pixel[65536];
// One program row in the window's format.
u32 converted[platform_window_width];

bool scaling_wanted() {
  if (scaling != platform_scaling::automatic) return scaling == platform_scaling::on;
  char name[32] = {};
  return SDL_VideoDriverName(name, sizeof name) && std::strcmp(name, "dummy") != 0;
}

// Each 16-bit pixel's channels widened by shifting, as SDL's own blits widen them, so the
// window shows the colours a 16-bit screen would.
void build_window_pixels(const SDL_PixelFormat *from, const SDL_PixelFormat *to) {
  for (u32 p = 0; p < 65536; p++) {
    const Uint8 r = static_cast<Uint8>(((p & from->Rmask) >> from->Rshift) << from->Rloss);
    const Uint8 g = static_cast<Uint8>(((p & from->Gmask) >> from->Gshift) << from->Gloss);
    const Uint8 b = static_cast<Uint8>(((p & from->Bmask) >> from->Bshift) << from->Bloss);
    window_pixel[p] = SDL_MapRGB(to, r, g, b);
  }
}

// Window position (column or row) of the first one that shows program position s, on an
// axis of `from` program positions shown over `to` window positions.
inline int window_start(int s, int from, int to) { return (s * to + from - 1) / from; }

// Stretches program columns x0..x1-1 of rows y0..y1-1 into the window and answers the
// window rectangle that now shows them.
SDL_Rect stretch(int x0, int y0, int x1, int y1) {
  const int w = program_screen->w;
  const int h = program_screen->h;
  const int wx0 = window_start(x0, w, platform_window_width);
  const int wx1 = window_start(x1, w, platform_window_width);
  const int wy0 = window_start(y0, h, platform_window_height);
  const int wy1 = window_start(y1, h, platform_window_height);
  const bool locking = SDL_MUSTLOCK(window);
  if (locking && SDL_LockSurface(window) < 0) return {0, 0, 0, 0};
  const u8 *from = static_cast<const u8 *>(program_screen->pixels);
  u8 *to = static_cast<u8 *>(window->pixels);
  const std::size_t span = static_cast<std::size_t>(wx1 - wx0) * sizeof(u32);
  const u32 *shown = nullptr;  // the window row made last, and the program row it shows
  int shown_row = -1;
  for (int wy = wy0; wy < wy1; wy++) {
    u32 *out = reinterpret_cast<u32 *>(to + static_cast<std::size_t>(wy) * window->pitch) + wx0;
    const int row = source_row[wy];
    if (row == shown_row) {
      // The same program row again: a copy of the window row just made.
      std::memcpy(out, shown, span);
      continue;
    }
    // The row's pixels in the window's format once, then spread over the window's columns.
    const u16 *in = reinterpret_cast<const u16 *>(from + static_cast<std::size_t>(row) * program_screen->pitch);
    for (int x = x0; x < x1; x++) converted[x] = window_pixel[in[x]];
    for (int wx = wx0; wx < wx1; wx++) out[wx - wx0] = converted[source_column[wx]];
    shown = out;
    shown_row = row;
  }
  if (locking) SDL_UnlockSurface(window);
  return {static_cast<Sint16>(wx0), static_cast<Sint16>(wy0), static_cast<Uint16>(wx1 - wx0),
          static_cast<Uint16>(wy1 - wy0)};
}

void forget_program_screen() {
  if (program_screen) SDL_FreeSurface(program_screen);
  program_screen = nullptr;
  window = nullptr;
}

}  // namespace

SDL_Surface *platform_set_video_mode(int width, int height, int bits_per_pixel, unsigned flags) {
  forget_program_screen();
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) return nullptr;
  if (!scaling_wanted() || bits_per_pixel != scaled_depth || width <= 0 || height <= 0 ||
      width > platform_window_width || height > platform_window_height)
    return SDL_SetVideoMode(width, height, bits_per_pixel, flags);

  SDL_Surface *shown = SDL_SetVideoMode(platform_window_width, platform_window_height, window_depth, SDL_SWSURFACE);
  if (!shown) return nullptr;
  // The program's surface: 16 bits a pixel, 5-6-5 with red on top.
  SDL_Surface *drawn = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, scaled_depth, 0xF800, 0x07E0, 0x001F, 0);
  if (!drawn) return nullptr;
  window = shown;
  program_screen = drawn;
  for (int x = 0; x < platform_window_width; x++) source_column[x] = static_cast<u16>(x * width / platform_window_width);
  for (int y = 0; y < platform_window_height; y++) source_row[y] = static_cast<u16>(y * height / platform_window_height);
  build_window_pixels(program_screen->format, window->format);
  return program_screen;
}

void platform_update_rect(SDL_Surface *screen, int x, int y, int w, int h) {
  if (!screen) return;
  if (screen != program_screen) {
    SDL_UpdateRect(screen, x, y, static_cast<Uint32>(w), static_cast<Uint32>(h));
    return;
  }
  const SDL_Rect part = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w ? w : screen->w),
                         static_cast<Uint16>(h ? h : screen->h)};
  platform_update_rects(screen, 1, &part);
}

void platform_update_rects(SDL_Surface *screen, int count, const SDL_Rect *rects) {
  if (!screen || count <= 0) return;
  if (screen != program_screen) {
    SDL_UpdateRects(screen, count, const_cast<SDL_Rect *>(rects));
    return;
  }
  // Stretched and shown a few at a time, each part clipped to the screen.
  constexpr int batch = 8;
  SDL_Rect shown[batch];
  int n = 0;
  for (int i = 0; i < count; i++) {
    const int x0 = std::max<int>(rects[i].x, 0), y0 = std::max<int>(rects[i].y, 0);
    const int x1 = std::min(rects[i].x + rects[i].w, screen->w), y1 = std::min(rects[i].y + rects[i].h, screen->h);
    if (x0 >= x1 || y0 >= y1) continue;
    shown[n++] = stretch(x0, y0, x1, y1);
    if (n == batch) {
      SDL_UpdateRects(window, n, shown);
      n = 0;
    }
  }
  if (n) SDL_UpdateRects(window, n, shown);
}

int platform_flip(SDL_Surface *screen) {
  if (!screen) return -1;
  if (screen != program_screen) return SDL_Flip(screen);
  stretch(0, 0, screen->w, screen->h);
  return SDL_Flip(window);
}

void platform_free_screen(SDL_Surface *screen) {
  if (!screen) return;
  if (screen == program_screen) {
    forget_program_screen();
    return;
  }
  SDL_FreeSurface(screen);
}

void platform_set_scaling(platform_scaling mode) { scaling = mode; }

SDL_Surface *platform_window() { return window; }
