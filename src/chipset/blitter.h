// The blitter as the rest of the chipset calls it. The blits themselves are still to come;
// until then the blitter is always idle.
#pragma once
#include "core/types.h"

// 0 while no blit is pending; any other value reads back as DMACONR BBUSY.
extern u32 blit_state;

inline bool blitter_busy() { return blit_state != 0; }
// The zero flag of the blit in progress, read back as DMACONR BZERO.
bool blitter_zero_flag();

// Writes of the blitter registers 0x040-0x074 (a pending blit is finished first; BLTSIZE
// starts one).
void blitter_register_write(u32 reg, u32 value);
// Handler of event slot 4.
void blitter_event();
// One-time set-up of the blitter's tables.
void build_blit_tables();
// Machine reset: no blit pending.
void blitter_reset();
