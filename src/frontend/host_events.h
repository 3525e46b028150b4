// Host events: SDL key, mouse and pad-button events turned into the emulated keyboard's key
// events and the emulated mouse, once per frame. The declarations here need no SDL headers,
// so the machine side can read the mouse words.
#pragma once

struct SDL_keysym;
union SDL_Event;

// Emulated mouse, read by the custom registers (JOY0DAT, POTGOR, POT0DAT) and CIA-A port A.
extern int mouse_count_x;  // counters that only move by deltas
extern int mouse_count_y;
extern int mouse_button[3];  // 0 left, 1 middle, 2 right; 1 while held

// 1 while the Amiga key of that raw code is down in the emulated machine, so that a key held
// on the host (or by a pad combination) is pressed only once.
extern int amiga_key_held[256];

// Amiga raw key code of an SDL key symbol, or -1 when the key has none.
int sdl_key_to_amiga_code(const SDL_keysym *key);

// The per-frame input poll at the frame end.
void poll_host_input();
// Empties SDL's event queue, acting on every event.
void poll_host_events();
// Acts on one host event.
void handle_host_event(const SDL_Event *event);
// Empties SDL's event queue without acting on it (after a menu, at a machine reset), then the
// key ring.
void drain_host_events();

// Mouse counters, buttons and held keys back to 0.
void reset_host_input();
