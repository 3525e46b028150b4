#include "frontend/host_system.h"

#include <SDL.h>

int host_sdl_init() { return SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK); }

void host_sdl_quit() { SDL_Quit(); }
