// The blitter. Blits are still to come: for now the blitter is always idle.
#include "chipset/blitter.h"
#include "chipset/chipset.h"

u32 blit_state;

bool blitter_zero_flag() { return false; }
void blitter_register_write(u32, u32) {}
void blitter_event() { event_slots[slot_blitter].armed = 0; }
void build_blit_tables() {}
void blitter_reset() { blit_state = 0; }
u32 blit_cpu_stall_cycles() { return 0; }
