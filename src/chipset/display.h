// Bitplane and sprite display, colour registers and frame drawing.
//
// While the beam runs through a line the display is caught up lazily, up to the colour clock
// that a register write, the copper or the line end asks for: bitplane DMA is started and
// fetched in the order of the hardware's fetch units, the words go through per-plane shift
// registers with the scroll delays, and the plane bits are stored per line. Sprite DMA runs in
// its slots at the start of the line and the sprites reached by the beam are collected into
// per-line sprite entries. Colour register writes are recorded with their position. At the
// line end the line's record is completed and compared with the same line of the previous
// frame. At the frame end every produced line is drawn into the host screen as 16-bit pixels.
//
// Coordinates: hpos is the colour clock of the line (0 to line_length - 1); native x is
// 2 * hpos - 56 in low-resolution pixels; native x 72 to 391 are the 320 visible host pixels.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------------------------------
// Sizes
// ---------------------------------------------------------------------------------------

constexpr int display_line_records = 627;  // two per line of a long frame, plus one
constexpr int display_lines = 313;         // lines 0 to 312 of a long frame
constexpr int line_state_count = 658;
constexpr int data_planes = 6;             // planes that hold line data
// Words of one plane line: the widest fetch (high resolution with overscan, from colour
// clock 24 to the line end, plus the shifter drain) fits in 28; every index is bounded.
constexpr int plane_line_words = 32;
constexpr int colour_change_capacity = 10240;  // per change set
constexpr int sprite_entry_capacity = 6144;    // per change set
constexpr int colour_snapshot_capacity = 626;  // per change set
constexpr s32 sprite_pixels_per_set = 1103520;
constexpr int line_pixels_size = 3520;
constexpr int line_pixels_origin = 1760;
constexpr int host_row_count = 216;   // host rows 0-215 show the machine's lines
constexpr int row_pointer_count = 217;
constexpr s32 visible_first_x = 72;   // native x of host pixel 0
constexpr s32 visible_end_x = 392;    // native x after the last visible pixel
constexpr s32 border_fill_pixels = 384;

// ---------------------------------------------------------------------------------------
// Register shadows and derived values
// ---------------------------------------------------------------------------------------

// BPLCON0 as the display holds it (register value AND 0xFF0E).
extern u16 BPLCON0;
extern u16 BPLCON1;
extern u16 BPLCON2;
constexpr u16 bplcon0_interlace = 0x0004;
constexpr u16 bplcon0_dual_playfield = 0x0400;
constexpr u16 bplcon0_ham = 0x0800;
constexpr u16 bplcon2_pf2_priority = 0x0040;

extern s32 bitplane_count;  // BPLCON0 bits 12-14
extern s32 hires;           // BPLCON0 bit 15
extern u32 fetch_unit;      // colour clocks per fetch unit: 8 low resolution, 4 high
extern u32 fetch_unit_mask;
extern u32 fetch_align;
extern const u8 *fetch_order;  // plane fetched in each colour clock of a unit (0 = BPL1)
extern const s32 *dma_cycle_row;  // the bitplane DMA slot row for the resolution and planes

extern u32 BPLxPT[8];
extern s16 BPL1MOD;  // odd planes (BPL1, 3, 5, 7)
extern s16 BPL2MOD;  // even planes
extern u16 DIWSTRT;
extern u16 DIWSTOP;
extern u16 DDFSTRT;
extern u16 DDFSTOP;

extern s32 fetch_start_hpos;   // DDFSTRT AND 0xFC, at least 24
extern s32 fetch_stop_hpos;    // DDFSTOP AND 0xFE
extern s32 window_first_line;  // DIWSTRT >> 8
extern s32 window_last_line;   // DIWSTOP >> 8, plus 0x100 when its bit 15 is clear
extern s32 window_h_start;     // native x where the horizontal window opens
extern s32 window_h_stop;      // native x where it closes

// The first Amiga line shown in host row 0 (PAL 42), and the pad's nudge of it.
extern s32 first_display_line;
extern s32 display_nudge;

// ---------------------------------------------------------------------------------------
// Line records and change sets
// ---------------------------------------------------------------------------------------

struct line_decision {
  s32 output_start;     // colour clock of the first parallel load; -1 a border line
  s32 output_end;       // colour clock at which output ended
  s32 output_longs;     // 32-bit words per plane in plane_line_data; -1 while unfinished
  s32 window_first;     // native x where the horizontal window opened; -1 none
  s32 window_last;      // native x where it closed; -2 at line start, at most 392
  s32 colour_snapshot;  // index of the line's colour snapshot in the current set; -1 none
  u16 bplcon0;
  u16 bplcon2;
  u8 plane_count;  // planes with data in plane_line_data
  u8 plane_res;    // 0 low resolution, 1 high
};

extern line_decision current_decision;
extern line_decision line_decisions[display_line_records];
extern s32 current_line_index;
extern u32 line_changed;

// Per line, per plane, the output bits: bit 31 of word 0 is the line's first output pixel.
extern u32 plane_line_data[display_lines][data_planes][plane_line_words];

enum line_state_code : u8 {
  line_not_produced = 1,
  line_state_changed = 2,
  line_state_unchanged = 7,
};
extern u8 line_states[line_state_count];

struct line_draw_info {
  s32 first_sprite_entry;
  s32 last_sprite_entry;
  s32 first_colour_change;
  s32 last_colour_change;
  s32 colour_change_count;
  s32 sprite_entry_count;
};

struct colour_change {
  u32 hpos;
  u32 register_number;  // 0-31 colour register, 0xFFFFFFFF (-1) a HAM switch
  u32 value;            // 12-bit colour, or 1/0 for HAM on/off
};

// Only the 32 host colours of the registers are kept: the drawing's host colours 32 to 255
// are never filled (they stay 0), so a snapshot is small enough for a frame's worth of them
// to stay in the host's caches.
struct colour_snapshot {
  u16 colour_regs[32];
  u32 host_colours[32];
};

struct sprite_entry {
  u16 pos;          // sprite x of the first pixel
  u16 max;          // sprite x after the last pixel
  s32 first_pixel;  // index of the first pixel in sprite_pixels
  s32 has_attached;
};

// The two change sets, used alternately frame by frame: change_set names the set the
// current frame fills, the other holds the previous drawn frame's.
extern s32 change_set;
extern line_draw_info line_draw_infos[2][display_line_records];
extern colour_change *colour_changes[2];  // colour_change_capacity each
extern colour_snapshot colour_snapshots[2][colour_snapshot_capacity];
extern sprite_entry *sprite_entries[2];   // sprite_entry_capacity each
// Two halves, set s from pixel s * sprite_pixels_per_set. Per pixel 2 bits per sprite
// (sprite n in bits 2n, 2n + 1), and the attach bits (bit n - 1: odd sprite n attached).
extern u16 sprite_pixels[2 * sprite_pixels_per_set];
extern u8 sprite_attach_bits[2 * sprite_pixels_per_set];
// Per set, the pixel after the last one ever written since the last drawing reset: the
// reset clears only up to it, so the pixel memory is touched only as far as it is used.
extern s32 sprite_pixels_reached[2];

extern s32 next_sprite_entry;
extern s32 next_colour_change;
extern s32 next_colour_snapshot;
extern s32 remembered_snapshot;
extern s32 snapshot_match_src;
extern s32 snapshot_match_dest;
extern s32 snapshot_match_result;
extern s32 new_sprite_entry_forced;
extern s32 prev_sprite_entry_end;

// ---------------------------------------------------------------------------------------
// Fetch engine state of the current line
// ---------------------------------------------------------------------------------------

extern s32 fetch_state;  // 0 not started, 1 running, 2 BPL1's word just fetched
extern s32 stop_state;   // 0 before the stop, 1 passed, 2 one more unit boundary, 3 finished
extern s32 fetch_cycle;
extern s32 last_fetch_hpos;
extern s32 last_decide_hpos;
extern u16 fetched[data_planes];
extern u32 shifter[data_planes];
extern u32 out_word[data_planes];
extern s32 out_bits;
extern s32 out_index;
extern s32 shift_bits;
extern s32 shift_res;
extern s32 pixels_per_clock;
extern s32 delay_mask;
extern s32 plane_delay[2];
extern s32 shown_planes;
extern s32 delay_offset;
extern s32 fetch_end_estimate;
extern s32 fetch_phase;
extern s32 fetch_begin_hpos;  // colour clock at which the line's fetch started
extern s32 window_v_state;
extern s32 window_h_state;
extern s32 last_window_x;

// ---------------------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------------------

struct sprite_channel {
  u32 pointer;    // SPRxPT
  s32 x;          // sprite x: (SPRxPOS AND 0xFF) << 1 OR SPRxCTL bit 0
  s32 vstart;     // SPRxPOS >> 8 with SPRxCTL bit 2 as bit 8
  s32 vstop;      // SPRxCTL >> 8 with SPRxCTL bit 1 as bit 8
  s32 armed;      // 1 after a DATA load, 0 after a CTL load
  s32 dma_state;  // 0 fetch the control words, 1 wait for vstart, 2 fetch data words
};

// The first colour clock with a sprite DMA slot.
constexpr s32 sprite_dma_first_slot = 21;

extern sprite_channel sprite_channels[8];
extern u16 sprite_pos[8];
extern u16 sprite_ctl[8];
extern u16 sprite_data[8];
extern u16 sprite_datb[8];
extern s32 armed_sprite_count;
extern s32 last_sprite_hpos;
extern s32 last_sprite_x;

// Sprite DMA slots from last_sprite_hpos up to hpos.
void do_sprite_dma(s32 hpos);
// The sprites the beam has reached into sprite entries and sprite_pixels.
void decide_sprites(s32 hpos);
// Frame end: every sprite starts over.
void rearm_sprites_for_frame();
// Sprite registers 0x120-0x17E.
void sprite_register_write(u32 hpos, u32 reg, u32 value);
void reset_sprites();

// ---------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------

// Host pixel of every 12-bit colour, held in both halves once the display is open.
extern u32 colour_table[4096];
extern u16 colour_regs[32];
extern u32 colour_host[32];

void build_colour_table(unsigned red_width, unsigned green_width, unsigned blue_width, unsigned red_shift,
                        unsigned green_shift, unsigned blue_shift);
// Colour registers 0x180-0x1BE.
void colour_register_write(u32 hpos, u32 reg, u32 value);
void reset_colour_registers();

// ---------------------------------------------------------------------------------------
// Bitplane fetch and line records
// ---------------------------------------------------------------------------------------

// One-time set-up: the change arrays (allocated once and kept for the whole run).
void allocate_display_buffers();

// Display registers 0x08E-0x094 (window and fetch window), 0x0E0-0x11E (bitplane pointers,
// control, modulos, data) and 0x1FC (FMODE), with the position of the write.
void display_register_write(u32 hpos, u32 reg, u32 value);
// Brings the bitplane fetch and the display decisions up to hpos before a DMACON change.
void display_catch_up(u32 hpos);

// The fetch-start decision (decide_line_fetch, below, is its quick form).
void decide_line_fetch_now(u32 hpos);
void update_fetch(s32 until);
// The output opens at pos: the plane delays are set for its place in the fetch unit.
void open_bitplane_output(s32 pos);
// fetch_end_estimate from the fetch's start and stop positions and its stop state.
void compute_fetch_end_estimate();
void finish_line_fetch(s32 hpos);
// A colour register write (register 0-31) or a HAM switch (register -1) at hpos.
void record_colour_change(s32 hpos, s32 register_number, u32 value);
// The horizontal display window brought up to native x.
void update_window_h(s32 x);
void set_line_state(s32 line, u32 changed);

// Line end: completes the current line's record and its line state (nothing while the
// frame is skipped).
void finish_line_display();
// Line start, after the line number advanced (nothing while the frame is skipped).
void start_line_display();
// Start of every drawn frame: the change sets switch.
void start_frame_change_set();
// After the drawing reset cleared every sprite pixel: the next frame start clears nothing.
void forget_previous_change_set();
// Frame end while the machine goes on: the display window and the line index start over.
void restart_display_frame();

// Machine reset: colour registers, sprite channels and the display registers to their
// power-on values (called early in the chipset reset) ...
void reset_display_registers();
// ... and the drawing state, sprite buffers, display window and the drawing reset (called
// late in the chipset reset, before the current line's display is started).
void reset_display_frame();

// ---------------------------------------------------------------------------------------
// Line drawing
// ---------------------------------------------------------------------------------------

extern u8 line_pixels[line_pixels_size];
struct drawing_colour_set {
  u16 regs[32];
  u32 host_colours[256];
};
extern drawing_colour_set drawing_colours;
extern s32 loaded_snapshot;
extern u16 *row_pointers[row_pointer_count];
extern u16 *output_row_ptr;  // the row being drawn, minus 72 pixels: native x indexes it
// The host surface the rows were laid out for, and its size in pixels.
extern u8 *row_pointer_base;
extern s32 row_surface_width;
extern s32 row_surface_height;

extern s32 playfield_start;
extern s32 playfield_end;
extern s32 pixels_offset;
extern s32 src_pixel;
extern s32 dual_playfield;
extern s32 pf2_priority;
extern u32 sprite_priority_mask;

extern u8 single_pf_shift[256];
extern u8 dual_pf1_shift[256];
extern u8 dual_pf2_shift[256];
extern u8 dual_pf1_index[256];
extern u8 dual_pf2_index[256];

using plane_decoder = void (*)(u8 *destination, s32 words, s32 line);
extern const plane_decoder plane_decoders[16];
using sprite_merger = void (*)(const sprite_entry &entry);
using pixel_worker = void (*)(s32 first, s32 end);

void init_drawing_tables();
void draw_line(s32 line, s32 row);
void apply_colour_changes(pixel_worker border, pixel_worker playfield);
void write_pixels_lores(s32 first, s32 end);
void write_pixels_hires(s32 first, s32 end);
void fill_border(s32 first, s32 end);
// The pad's display controls.
void request_full_redraw();
void nudge_display_start(int direction);
// The nudge is kept so that every drawn line stays inside the produced lines 0 to 312.

// ---------------------------------------------------------------------------------------
// Frame completion and pacing
// ---------------------------------------------------------------------------------------

extern s32 frame_skip_count;   // 0 while the current frame is drawn
extern s32 full_redraw_count;  // while non-zero every produced line counts as changed
extern u32 drawing_suspended;
extern u32 pacing_target_ms;
extern s32 late_frame_count;
extern s32 first_drawn_line;
extern s32 drawn_line_count;
extern s32 *line_to_row;  // lines 0-312 to host rows, -1 for lines without one
extern s32 row_map_first_line;
extern s32 row_run_first;
extern s32 row_run_last;

void reset_drawing();
void build_row_map();
// The row pointers laid out for the current host screen (when it changed since).
void prepare_row_pointers();
// The options menu's settings handed to the machine.
void apply_menu_settings();

// ---------------------------------------------------------------------------------------
// Called at every copper step: the quick tests inline
// ---------------------------------------------------------------------------------------

// The fetch-start decision up to colour clock hpos (also run by the copper at each step):
// nothing once the fetch runs or the position was decided already.
inline void decide_line_fetch(u32 hpos) {
  const s32 h = static_cast<s32>(hpos);
  if (fetch_state != 0 || h <= last_decide_hpos || frame_skip_count) return;
  // Before the fetch start and the first sprite slot there is nothing to decide.
  if (h < fetch_start_hpos && h < sprite_dma_first_slot) {
    last_decide_hpos = h;
    return;
  }
  decide_line_fetch_now(hpos);
}

// Whether bitplane DMA owns the bus slot at colour clock p of the current line.
inline bool bitplane_dma_owns_slot(u32 p) {
  if (fetch_state == 0 || frame_skip_count) return false;
  const s32 q = static_cast<s32>(p);
  // The copper may step through positions the display has already been brought past (by
  // an access that did not wait for it): the answer for them is the one the display gave
  // there, before the fetch started and whether or not the output has opened since.
  if (q < fetch_begin_hpos) return false;
  if (stop_state == 3 && q >= current_decision.output_end) return false;
  if (q >= fetch_end_estimate) return false;
  return dma_cycle_row[(q + fetch_phase) & static_cast<s32>(fetch_unit_mask)] != 0;
}
