#include "frontend/host_joystick.h"

#include <SDL.h>

namespace {
SDL_Joystick *joysticks[2];
}

void open_host_joysticks() {
  int count = SDL_NumJoysticks();
  for (int i = 0; i < 2; i++)
    if (count > i && !joysticks[i]) joysticks[i] = SDL_JoystickOpen(i);
}

void close_host_joysticks() {
  for (SDL_Joystick *&j : joysticks) {
    if (j) SDL_JoystickClose(j);
    j = nullptr;
  }
}

int host_joysticks_open() { return (joysticks[0] ? 1 : 0) + (joysticks[1] ? 1 : 0); }
