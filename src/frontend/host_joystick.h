// The host's joysticks (on the handheld, the pad is joystick 0).
#pragma once

// Opens joystick 0 when there is one and joystick 1 when there are two or more.
void open_host_joysticks();
// Closes what open_host_joysticks opened.
void close_host_joysticks();
// How many joysticks are open now (0 to 2).
int host_joysticks_open();
