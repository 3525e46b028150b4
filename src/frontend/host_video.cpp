// The host screen: SDL video start, the machine display, row pushes, blanking and close.
#include "frontend/host_video.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "chipset/chipset.h"
#include "frontend/host_events.h"

SDL_Surface *host_screen;
int display_width;
int display_height;
u8 *screen_pixels;
int screen_pitch;

namespace {

constexpr int machine_width = 320;
constexpr int machine_height = 240;

}  // namespace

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
    host_screen = SDL_SetVideoMode(machine_width, machine_height, 16, SDL_HWSURFACE);
    if (!host_screen) {
      std::fprintf(stderr, "Unable to set video mode: %s\n", SDL_GetError());
      return 0;
    }
  }

  SDL_LockSurface(host_screen);
  // The picture area from the start of the pixels, whatever the pitch, and never more
  // than the surface holds.
  std::size_t clear = static_cast<std::size_t>(display_width) * display_height * host_screen->format->BytesPerPixel;
  std::size_t held = static_cast<std::size_t>(host_screen->pitch) * host_screen->h;
  std::memset(host_screen->pixels, 0, clear < held ? clear : held);
  SDL_UnlockSurface(host_screen);
  SDL_UpdateRect(host_screen, 0, 0, display_width, display_height);

  SDL_WM_SetCaption("VORNALI", "VORNALI");
  SDL_ShowCursor(0);

  screen_pixels = static_cast<u8 *>(host_screen->pixels);
  screen_pitch = host_screen->pitch;
  reset_host_input();
  return 1;
}

void close_host_video() {
  if (host_screen) SDL_FreeSurface(host_screen);
  host_screen = nullptr;
  screen_pixels = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  display_leave_hook();
}

void blank_host_screen() {
  if (!host_screen) return;
  SDL_FillRect(host_screen, nullptr, 0);
  SDL_UpdateRect(host_screen, 0, 0, machine_width, machine_height);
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
  SDL_UpdateRect(host_screen, 0, first_row, display_width, last_row - first_row + 1);
  SDL_LockSurface(host_screen);
}

int mouse_emulation_wanted() { return 1; }
