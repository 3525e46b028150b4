// The host's joysticks (on the handheld the pad is joystick 0) and the sampling of the two
// emulated joystick ports from them. Free of SDL headers, so start-up can open and close
// them.
#pragma once
#include "host/host_input.h"

struct _SDL_Joystick;  // SDL_Joystick

// Host joysticks 0 and 1; null where there is none.
extern _SDL_Joystick *host_joysticks[2];
// The number of joysticks SDL reported when they were opened.
extern int host_joystick_count;

// The range seen so far on each host joystick's stick; only ever widened.
struct stick_limit {
  int least_x;
  int greatest_x;
  int least_y;
  int greatest_y;
};
extern stick_limit stick_limits[2];

// open_host_joysticks opens joystick 0 when there is one and joystick 1 when there are two
// or more, resets both stick ranges and installs sample_joystick_port as the port sampling
// at the frame end; close_host_joysticks closes what it opened.
// How many joysticks are open now (0 to 2).
int host_joysticks_open();

// Port 0 from host joystick 0, port 1 from host joystick 1: the JOYxDAT direction word
// (right bit 1, left bit 9, right XOR down bit 0, left XOR up bit 8) and the fire bits
// (Square bit 0, Circle bit 1).
void sample_joystick_port(int port, int *direction, int *fire);
// The stick's thirds: -1 below the first third of the range seen, 1 above the second, 0
// between (and while the range is still empty).
int stick_third(int value, int least, int greatest);
// Both ranges back to empty.
void reset_stick_limits();
