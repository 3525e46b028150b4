// What the machine asks of its host's input: the poll at every frame end, the events thrown
// away at a reset, the emulated mouse the host drives, and the host's joysticks.
#pragma once

// Emulated mouse, written by the host, read by the custom registers (JOY0DAT, POTGOR,
// POT0DAT) and CIA-A port A.
extern int mouse_count_x;  // counters that only move by deltas
extern int mouse_count_y;
extern int mouse_button[3];  // 0 left, 1 middle, 2 right; 1 while held

// The counters move by deltas and are read as differences, so they wrap rather than
// overflow.
inline int add_wrapping(int counter, int delta) {
  return static_cast<int>(static_cast<unsigned>(counter) + static_cast<unsigned>(delta));
}

// 1 when the host drives the emulated mouse: the machine takes the counters over at its
// first reset.
int mouse_emulation_wanted();

// The per-frame input poll at the frame end: the host's pad and events into the key ring,
// the mouse and the joystick words; the host may run a menu in it, or ask for a quit.
void poll_host_input();
// Throws the events waiting now away and empties the key ring (the run loop's start, a
// machine reset).
void discard_host_events();

// Opens the host's joysticks and installs the joystick port sampling of the frame end
// (joystick_port_sampler); closes them again.
void open_host_joysticks();
void close_host_joysticks();
