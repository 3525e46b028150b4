// The on-screen keyboard pictures.
#include "frontend/osk.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "frontend/host_video.h"
#include "frontend/menu_draw.h"
#include "frontend/pad_controls.h"
#include "platform/platform_video.h"

SDL_Surface *osk_picture;
SDL_Surface *osk_key_pictures[osk_key_picture_count];

namespace {

constexpr int osk_left = 20;
constexpr int osk_height_above_bottom = 40;
// The host row of the picture's top, fixed when it is loaded.
int osk_top;

}  // namespace

int osk_load() {
  // Pictures of an earlier load are let go first, so loading twice never loses any.
  osk_unload();
  bool unreadable = false;
  osk_picture = load_converted("./data/vkbd.bmp", &unreadable);
  if (unreadable) {
    std::printf("Virtual Keyboard Bitmap Error: %s\n", SDL_GetError());
    std::fflush(stdout);
    forget_combo_keys();
    return -1;
  }

  for (int i = 0; i < osk_key_picture_count; i++) {
    char path[32];
    std::snprintf(path, sizeof path, "./data/key%i.bmp", i);
    osk_key_pictures[i] = load_converted(path);
    if (!osk_key_pictures[i]) break;
  }

  if (osk_picture && host_screen) {
    osk_top = host_screen->h - osk_height_above_bottom;
    SDL_Rect to = {osk_left, static_cast<Sint16>(osk_top), 0, 0};
    SDL_BlitSurface(osk_picture, nullptr, host_screen, &to);
    // SDL clipped the place to the screen; an empty one shows nothing.
    if (to.w && to.h) platform_update_rect(host_screen, to.x, to.y, to.w, to.h);
  }
  forget_combo_keys();
  return 0;
}

void osk_unload() {
  for (SDL_Surface *&picture : osk_key_pictures) {
    if (picture) SDL_FreeSurface(picture);
    picture = nullptr;
  }
  if (osk_picture) SDL_FreeSurface(osk_picture);
  osk_picture = nullptr;
}

int osk_draw_over_rows(int first_row, int last_row, SDL_Rect *drawn) {
  if (!osk_picture || !host_screen) return 0;
  const int from = std::max(first_row, osk_top);
  const int to = std::min(last_row, osk_top + osk_picture->h - 1);
  if (from > to) return 0;
  SDL_Rect part = {0, static_cast<Sint16>(from - osk_top), static_cast<Uint16>(osk_picture->w),
                   static_cast<Uint16>(to - from + 1)};
  *drawn = {osk_left, static_cast<Sint16>(from), 0, 0};
  SDL_BlitSurface(osk_picture, &part, host_screen, drawn);
  return drawn->w && drawn->h ? 1 : 0;
}

int osk_key_pictures_loaded() {
  int n = 0;
  for (SDL_Surface *picture : osk_key_pictures) n += picture ? 1 : 0;
  return n;
}
