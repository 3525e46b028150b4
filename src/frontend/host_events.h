// Host events: SDL key, mouse and pad-button events turned into the emulated keyboard's key
// events and the emulated mouse, once per frame (the SDL side of host/host_input.h).
#pragma once
#include "host/host_input.h"

struct SDL_keysym;
union SDL_Event;

// 1 while the Amiga key of that raw code is down in the emulated machine, so that a key held
// on the host (or by a pad combination) is pressed only once.
extern int amiga_key_held[256];

// Amiga raw key code of an SDL key symbol, or -1 when the key has none.
int sdl_key_to_amiga_code(const SDL_keysym *key);

// Empties SDL's event queue, acting on every event.
void poll_host_events();
// Acts on one host event.
void handle_host_event(const SDL_Event *event);
// After a menu: waits 150 ms for the releases of the buttons that left it, then empties
// SDL's event queue without acting on it (10 ms after each event), then the key ring. (Where
// no menu was left, discard_host_events does the same without waiting.)
void drain_host_events();

// Quit requests: SIGINT, SIGTERM and SIGHUP (install_quit_signals), and SDL's quit event
// wherever it is read (every event reader goes through pad_poll_event, which notes it). Once
// asked, a quit stays asked: the menus leave through their Exit, the running machine stops
// at its next frame end, and the disks' changes are saved on the way out.
void note_host_quit();
int host_quit_requested();
// Forgets a quit asked (tests).
void reset_host_quit();

// Mouse counters, buttons and held keys back to 0.
void reset_host_input();
