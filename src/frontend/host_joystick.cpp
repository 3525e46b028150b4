// The host joysticks and the two emulated joystick ports: once per frame, right after the
// input poll, each port's direction word and fire bits are taken from the stick (split into
// thirds of the range seen so far) and the D-pad.
#include "frontend/host_joystick.h"

#include <SDL.h>

#include <climits>

#include "chipset/chipset.h"
#include "chipset/seams.h"
#include "frontend/pad_input.h"

SDL_Joystick *host_joysticks[2];
int host_joystick_count;
stick_limit stick_limits[2];

void reset_stick_limits() {
  for (stick_limit &limit : stick_limits) limit = {INT_MAX, INT_MIN, INT_MAX, INT_MIN};
}

void open_host_joysticks() {
  host_joystick_count = SDL_NumJoysticks();
  if (host_joystick_count >= 1 && !host_joysticks[0]) host_joysticks[0] = SDL_JoystickOpen(0);
  if (host_joystick_count >= 2 && !host_joysticks[1]) host_joysticks[1] = SDL_JoystickOpen(1);
  reset_stick_limits();
  joystick_port_sampler = sample_joystick_port;
}

void close_host_joysticks() {
  for (SDL_Joystick *&joystick : host_joysticks) {
    if (joystick) SDL_JoystickClose(joystick);
    joystick = nullptr;
  }
  pad_standin_reset();
}

int host_joysticks_open() { return (host_joysticks[0] ? 1 : 0) + (host_joysticks[1] ? 1 : 0); }

int stick_third(int value, int least, int greatest) {
  // The range is at most 65535 wide (16-bit axes), so nothing here can overflow.
  const int range = greatest - least;
  if (value < least + range / 3) return -1;
  if (value > least + (2 * range) / 3) return 1;
  return 0;
}

void sample_joystick_port(int port, int *direction, int *fire) {
  *direction = 0;
  *fire = 0;
  const int js = port == 0 ? 0 : 1;
  stick_limit &limit = stick_limits[js];
  // SDL's joystick update walks the joysticks it opened; without its joystick subsystem
  // there are none to walk.
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickUpdate();

  const int x = pad_axis(js, 0);
  const int y = pad_axis(js, 1);
  if (x < limit.least_x) limit.least_x = x;
  if (y < limit.least_y) limit.least_y = y;
  if (x > limit.greatest_x) limit.greatest_x = x;
  if (y > limit.greatest_y) limit.greatest_y = y;

  const int horizontal = stick_third(x, limit.least_x, limit.greatest_x);
  const int vertical = stick_third(y, limit.least_y, limit.greatest_y);
  int left = horizontal < 0;
  int right = horizontal > 0;
  int up = vertical < 0;
  int down = vertical > 0;

  if (pad_button_held(js, pad_left)) left = 1;
  if (pad_button_held(js, pad_right)) right = 1;
  if (pad_button_held(js, pad_up)) up = 1;
  if (pad_button_held(js, pad_down)) down = 1;
  // Cross is the usual "jump" of the handheld's games: it pushes up as well.
  if (pad_button_held(js, pad_cross)) up = 1;

  *fire = (pad_button_held(js, pad_square) ? 1 : 0) | (pad_button_held(js, pad_circle) ? 2 : 0);
  *direction = (right << 1) | (left << 9) | ((right ^ down) << 0) | ((left ^ up) << 8);
}
