/*
 * Starts SDL's audio, video and joystick together; SDL_Quit ends them all.
 */
#include "host/host_system.h"

#include <SDL.h>

int host_system_start() { return SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK); }

void host_system_quit() { SDL_Quit(); }
