// The pad's controls while the machine runs: the D-pad moves the mouse, Cross and Circle are
// its buttons, button combinations type Amiga keys, R with Up or Down moves the picture,
// Select opens the options menu, and L with R held runs the machine at full speed.
#pragma once

// combo_key_pending when no combination was typed in the current frame.
constexpr int no_combo_key = -1234567;

// The Amiga key of the last combination typed in the current frame, or no_combo_key.
extern int combo_key_pending;
// Every key the combinations typed in the current frame, in typing order, released together
// at the end of the frame's pad work.
extern int combo_keys_typed[32];
extern int combo_keys_typed_count;
// 1 while L and R held together run the machine at full speed.
extern int turbo_held;
// 0 while the start-up menu runs, 1 from then on.
extern int machine_started;

// Once per frame, from the input poll, before the host events are read.
void apply_pad_controls();

// Types the Amiga key of an SDL key symbol as a combination: pressed now (unless already
// held), released at the end of the frame's pad work.
void type_combo_key(int sdl_symbol);
// Releases every key typed by combinations in this frame (key-up events into the key ring).
void release_combo_keys();
// Forgets the keys typed in this frame without key-up events: used when a menu opened in
// the same frame, since the event drain after the menu empties the key ring and with it
// their key-down events. The keys are recorded as up again.
void forget_combo_keys();

// The options chosen in the menu put into effect: the speed, the sound and frame skipping
// (cpu_speed, live_sound_mode, frameskip_request).
void apply_menu_options();

// Pad state back to its start (tests).
void reset_pad_controls();
