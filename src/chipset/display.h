// Bitplane and sprite display, colour registers and frame drawing as the rest of the
// chipset calls them: the register writes, the lazy catch-up of the fetch to a colour
// clock, the line-end and line-start work, and the resets. The display work itself is
// still to come; until then these keep only what the rest of the machine reads.
#pragma once
#include "core/types.h"

// BPLCON0 as the display holds it (register value AND 0xFF0E); the frame end reads its
// interlace bit.
extern u16 BPLCON0;
constexpr u16 bplcon0_interlace = 0x0004;

// One-time set-up: the display's line buffers and drawing tables.
void allocate_display_buffers();
void init_drawing_tables();

// Display registers 0x08E-0x094 (window and fetch window), 0x0E0-0x11E (bitplane pointers,
// control, modulos, data) and 0x1FC (FMODE), with the position of the write.
void display_register_write(u32 hpos, u32 reg, u32 value);
// Sprite registers 0x120-0x17E.
void sprite_register_write(u32 hpos, u32 reg, u32 value);
// Colour registers 0x180-0x1BE.
void colour_register_write(u32 hpos, u32 reg, u32 value);
// Brings the bitplane fetch and the display decisions up to hpos before a DMACON change.
void display_catch_up(u32 hpos);

// The fetch-start decision up to colour clock hpos (also run by the copper at each step).
void decide_line_fetch(u32 hpos);
// Whether bitplane DMA owns the bus slot at colour clock p of the current line.
bool bitplane_dma_owns_slot(u32 p);

// Line end: completes the current line's record and its line state (nothing while the
// frame is skipped, apart from the line state call, which then does nothing either).
void finish_line_display();
// Line start, after the line number advanced (nothing while the frame is skipped).
void start_line_display();
// Frame end: every sprite starts over in the new frame.
void rearm_sprites_for_frame();
// Frame end while the machine goes on: the display window and the line index start over.
void restart_display_frame();

// Machine reset: colour registers, sprite channels and the display registers to their
// power-on values (called early in the chipset reset) ...
void reset_display_registers();
// ... and the drawing state, sprite buffers, display window and first displayed line
// (called late in the chipset reset, before the current line's display is started).
void reset_display_frame();
