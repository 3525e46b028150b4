// What the program frame asks of the host system around the machine: its start and end,
// and the quit requests of the host's own signals.
#pragma once

// Before anything else of the host (audio, video and joysticks); the result is not looked
// at by start-up, which tests the video on its own.
int host_system_start();
void host_system_quit();
// From start-up, once the video runs: SIGINT, SIGTERM and SIGHUP ask for a quit.
void install_quit_signals();
