// The host screen: SDL video start, the machine display, row pushes, blanking and close.
#include "frontend/host_video.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chipset/chipset.h"
#include "chipset/display.h"
#include "frontend/host_events.h"
#include "frontend/host_notice.h"
#include "frontend/osk.h"
#include "platform/platform_video.h"

SDL_Surface *host_screen;
int display_width;
int display_height;
u8 *screen_pixels;
int screen_pitch;
int screen_width;
int screen_height;

namespace {

constexpr int machine_width = 320;
constexpr int machine_height = 240;
constexpr int machine_depth = 16;

}  // namespace

channel_layout channel_layout_of(u32 mask) {
  channel_layout c{0, 0};
  if (!mask) return c;
  while (!(mask & 1)) {
    mask >>= 1;
    c.shift++;
  }
  for (; mask; mask >>= 1)
    if (mask & 1) c.width++;
  return c;
}

int start_sdl_video() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
    std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
    return 0;
  }
  return 1;
}

int open_machine_display() {
  display_width = machine_width;
  display_height = machine_height;
  if (!host_screen) {
    host_screen = platform_set_video_mode(machine_width, machine_height, machine_depth, SDL_HWSURFACE);
    if (!host_screen) {
      std::fprintf(stderr, "Unable to set video mode: %s\n", SDL_GetError());
      return 0;
    }
  }

  // The whole screen goes black, not only the picture area: the menu drew all of it, and
  // on a screen wider than the picture its right part would keep the menu otherwise.
  blank_host_screen();

  SDL_WM_SetCaption("VORNALI", "VORNALI");
  SDL_ShowCursor(0);

  screen_pixels = static_cast<u8 *>(host_screen->pixels);
  screen_pitch = host_screen->pitch;
  screen_width = host_screen->w;
  screen_height = host_screen->h;

  const SDL_PixelFormat *f = host_screen->format;
  const channel_layout r = channel_layout_of(f->Rmask);
  const channel_layout g = channel_layout_of(f->Gmask);
  const channel_layout b = channel_layout_of(f->Bmask);
  build_colour_table(r.width, g.width, b.width, r.shift, g.shift, b.shift);
  // Each entry holds its host pixel in both halves: one 32-bit store writes two pixels.
  for (u32 &entry : colour_table) entry *= 0x10001u;

  // Mouse counters, buttons and held keys start from nothing.
  reset_host_input();
  return 1;
}

void close_host_video() {
  platform_free_screen(host_screen);
  host_screen = nullptr;
  screen_pixels = nullptr;
  screen_pitch = 0;
  screen_width = 0;
  screen_height = 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  display_leave_hook();
}

void blank_host_screen() {
  if (!host_screen) return;
  SDL_FillRect(host_screen, nullptr, 0);
  // The keyboard, while shown, stays over the picture.
  SDL_Rect keyboard;
  osk_draw_over_rows(0, host_screen->h - 1, &keyboard);
  platform_update_rect(host_screen, 0, 0, 0, 0);
}

int lock_host_screen() {
  if (host_screen) SDL_LockSurface(host_screen);
  return 1;
}

void unlock_host_screen() {
  if (host_screen) SDL_UnlockSurface(host_screen);
}

void present_rows(int first_row, int last_row) {
  if (!host_screen) return;
  SDL_UnlockSurface(host_screen);
  SDL_Rect shown[2] = {{0, static_cast<Sint16>(first_row), static_cast<Uint16>(display_width),
                        static_cast<Uint16>(last_row - first_row + 1)}};
  int parts = 1;
  // The keyboard, while shown, lies over the machine's bottom rows: it goes over the rows
  // just written and into the same update. Its columns right of the machine's are a part
  // of their own, since the rest of those columns may hold what the machine wrote there
  // but never shows.
  SDL_Rect keyboard;
  if (osk_draw_over_rows(first_row, last_row, &keyboard) && keyboard.x + keyboard.w > display_width) {
    const int left = std::max<int>(keyboard.x, display_width);
    shown[1] = {static_cast<Sint16>(left), keyboard.y, static_cast<Uint16>(keyboard.x + keyboard.w - left), keyboard.h};
    parts = 2;
  }
  // A failed save's notice lies over everything else until the next press.
  draw_notice_over_rows(first_row, last_row);
  platform_update_rects(host_screen, parts, shown);
  SDL_LockSurface(host_screen);
}

int mouse_emulation_wanted() { return 1; }

u32 host_ticks_ms() { return SDL_GetTicks(); }

void host_delay_ms(u32 milliseconds) { SDL_Delay(milliseconds); }
