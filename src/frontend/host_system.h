// Start and end of the host's SDL library, for the program frame (which itself knows
// nothing of SDL).
#pragma once

// SDL for audio, video and joystick; the result is not looked at by start-up, which
// tests the video on its own.
int host_sdl_init();
void host_sdl_quit();
