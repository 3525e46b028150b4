// The on-screen keyboard pictures.
#include "frontend/osk.h"

#include <SDL.h>

#include <cstdio>

#include "frontend/host_video.h"
#include "frontend/pad_controls.h"

SDL_Surface *osk_picture;
SDL_Surface *osk_key_pictures[osk_key_picture_count];

namespace {

SDL_Surface *load_converted(const char *path) {
  SDL_Surface *loaded = SDL_LoadBMP_RW(SDL_RWFromFile(path, "rb"), 1);
  if (!loaded) return nullptr;
  SDL_Surface *converted = SDL_DisplayFormat(loaded);
  SDL_FreeSurface(loaded);
  return converted;
}

}  // namespace

int osk_load() {
  // Pictures of an earlier load are let go first, so loading twice never loses any.
  osk_unload();
  SDL_Surface *keyboard = SDL_LoadBMP_RW(SDL_RWFromFile("./data/vkbd.bmp", "rb"), 1);
  if (!keyboard) {
    std::printf("Virtual Keyboard Bitmap Error: %s\n", SDL_GetError());
    std::fflush(stdout);
    forget_combo_keys();
    return -1;
  }
  osk_picture = SDL_DisplayFormat(keyboard);
  SDL_FreeSurface(keyboard);

  for (int i = 0; i < osk_key_picture_count; i++) {
    char path[32];
    std::snprintf(path, sizeof path, "./data/key%i.bmp", i);
    osk_key_pictures[i] = load_converted(path);
    if (!osk_key_pictures[i]) break;
  }

  if (osk_picture && host_screen) {
    SDL_Rect to = {20, static_cast<Sint16>(host_screen->h - 40), 0, 0};
    SDL_BlitSurface(osk_picture, nullptr, host_screen, &to);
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

int osk_key_pictures_loaded() {
  int n = 0;
  for (SDL_Surface *picture : osk_key_pictures) n += picture ? 1 : 0;
  return n;
}
