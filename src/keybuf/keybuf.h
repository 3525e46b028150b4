// The keyboard buffer: key events waiting for the CIA-A serial port, and the line-paced
// transfer that hands them to the machine one by one.
#pragma once
#include "core/types.h"

constexpr int key_ring_size = 256;

// A ring of key events: the Amiga raw key code shifted left by one, OR 1 for a release.
// Empty when the indexes are equal; at most key_ring_size - 1 events wait.
extern u32 key_ring[key_ring_size];
extern s32 kpb_first;  // next entry to read
extern s32 kpb_last;   // next entry to write

// Transfer state.
extern s32 key_transfer_state;  // 0 ready to send, 1 waiting for the acknowledgement, 2 acknowledged
extern s32 key_timeout;         // transfer checks counted while waiting
extern s32 key_line_count;      // lines counted while a key waits
extern s32 powerup_step;        // 0 to 2: power-up codes sent since the last restart
extern s32 keyboard_enabled;

constexpr s32 key_state_ready = 0;
constexpr s32 key_state_waiting = 1;
constexpr s32 key_state_acknowledged = 2;

// Appends one event; an event that does not fit is dropped, nothing waiting is overwritten.
void keybuf_put(int value);
int keybuf_has_key();
// Removes the oldest event; the ring must not be empty.
u32 keybuf_take();
void keybuf_clear();

// The per-line transfer step (run by the CIA line tick after the CIA-B time of day).
void keyboard_transfer_step();
// Restart of the transfer at a CIA reset: power-up codes first, transfer enabled.
void keyboard_transfer_restart();
// Acknowledgement seen by a CIA-A SDR read.
void keyboard_sdr_read(u32 sdr_value);

// Everything back to its load state (ring empty, counters 0); for tests and start-up.
void keybuf_reset();
