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
// After a menu: waits 150 ms for the releases of the buttons that left it, then empties
// SDL's event queue without acting on it (10 ms after each event), then the key ring.
void drain_host_events();
// The same without waiting, where no menu was left (the run loop's start, a machine reset).
void discard_host_events();

// Quit requests: SIGINT, SIGTERM and SIGHUP, and SDL's quit event wherever it is read (every
// event reader goes through pad_poll_event, which notes it). Once asked, a quit stays asked:
// the menus leave through their Exit, the running machine stops at its next frame end, and
// the disks' changes are saved on the way out.
void install_quit_signals();
void note_host_quit();
int host_quit_requested();
// Forgets a quit asked (tests).
void reset_host_quit();

// Mouse counters, buttons and held keys back to 0.
void reset_host_input();
