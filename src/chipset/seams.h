// The chipset's seams: the hooks and switches through which the hosts, the headless runs and
// the tests watch or steer the chips from outside. In a plain run each is null or at its
// default, and the chips do not depend on any being set.
#pragma once
#include "core/types.h"

// Frame ends since program start, and a hook called at each frame end right before the
// frame is finished (so it can still ask for a quit that this frame end takes).
extern u32 frame_end_count;
extern void (*frame_end_hook)();

// Frames drawn into the host screen since program start, and a hook called after each one
// with the screen unlocked.
extern u32 frames_drawn;
extern void (*frame_drawn_hook)();

// The wall clock of automatic pacing: the host's millisecond ticks and its sleep. Tests
// put a clock of their own here.
struct pacing_clock {
  u32 (*ticks)();
  void (*delay)(u32 milliseconds);
};
extern pacing_clock frame_pacing_clock;

// The joystick port sampling (port 0 into joy1dat_value/joy1_fire, then port 1 into
// joy0dat_value/joy0_fire), called at each frame end right after the input poll; installed
// by the host when it opens its joysticks. None installed means the ports keep their words.
extern void (*joystick_port_sampler)(int port, int *direction, int *fire);

// Called with every full block (1024 bytes, 512 little-endian signed 16-bit samples) right
// before it is handed to the host; none installed, nothing is called. For captures of the
// machine's sound (see audio_capture.h).
extern void (*sound_block_hook)(const u8 *block, u32 bytes);

// 1 (the default): area blits take the minterm routines where there is one. 0 sends every
// area blit through the generic loop, so the two can be compared and measured.
extern u32 blit_fast_paths_on;
