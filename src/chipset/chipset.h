// The custom chipset as the rest of the machine sees it: the machine clock and its six
// event slots, interrupt and DMA control, the custom-register bank, the copper, the line
// end and frame end, and the chipset's set-up and reset.
#pragma once
#include <array>

#include "core/types.h"

struct memory_bank;

// ---------------------------------------------------------------------------------------
// Machine clock and event slots
// ---------------------------------------------------------------------------------------

// The machine clock: 512 units per colour clock, wrapping modulo 2^32. Every comparison of
// two times is made on the unsigned distance ahead of machine_time.
extern u32 machine_time;
// The nearest due time ahead over the armed slots.
extern u32 next_due_time;

constexpr u32 colour_clock_units = 512;
constexpr unsigned event_slot_count = 6;

struct event_slot {
  u32 armed;      // 1 while the slot waits to fire
  u32 due_time;   // machine_time at which it fires
  u32 base_time;  // machine_time of its last arming; for slot 0 the start of the current line
  void (*handler)();
};

// Fixed order, which is also the firing order.
enum event_slot_index : unsigned {
  slot_line_end = 0,
  slot_copper = 1,
  slot_audio = 2,
  slot_cia = 3,
  slot_blitter = 4,
  slot_disk = 5,
};

extern event_slot event_slots[event_slot_count];

// Slot 0 armed one line ahead with the clock at 0, the other five disarmed with their
// handlers in place.
void init_event_slots();
// Handler of slot 1: turns the copper's sleep into polling after every slice.
void copper_event();

// next_due_time over all six slots, for an arming or disarming made outside a firing pass
// (from a register access during a processor slice). Without it the run loop would pass
// the new due time and the slot would fire only after a whole wrap of the clock.
inline void update_next_due_time() {
  u32 nearest = 0xFFFFFFFFu;
  for (const event_slot &slot : event_slots)
    if (slot.armed && slot.due_time - machine_time < nearest) nearest = slot.due_time - machine_time;
  next_due_time = machine_time + nearest;
}

// The horizontal beam position in colour clocks: 0 at the start of a line, line_length at
// its end.
inline u32 hpos() { return (machine_time - event_slots[slot_line_end].base_time) >> 9; }

// ---------------------------------------------------------------------------------------
// Interrupt and DMA control
// ---------------------------------------------------------------------------------------

// Shadows of the hardware registers, with the hardware bit layout. Bit 15 (set/clear) is
// never stored.
extern u16 INTENA;
extern u16 INTREQ;
extern u16 DMACON;
extern u16 ADKCON;

// INTREQ and INTENA bits.
constexpr u16 int_tbe = 0x0001;
constexpr u16 int_dskblk = 0x0002;
constexpr u16 int_soft = 0x0004;
constexpr u16 int_ports = 0x0008;
constexpr u16 int_coper = 0x0010;
constexpr u16 int_vertb = 0x0020;
constexpr u16 int_blit = 0x0040;
constexpr u16 int_aud0 = 0x0080;
constexpr u16 int_rbf = 0x0800;
constexpr u16 int_dsksyn = 0x1000;
constexpr u16 int_exter = 0x2000;
constexpr u16 int_inten = 0x4000;
constexpr u16 reg_set_clr = 0x8000;

// A write to INTENA, INTREQ, DMACON or ADKCON: with SET/CLR (bit 15) the other set bits of
// the value are set in the register, without it they are cleared.
inline void set_or_clear(u16 &reg, u32 value) {
  if (value & reg_set_clr)
    reg = static_cast<u16>(reg | (value & 0x7FFF));
  else
    reg = static_cast<u16>(reg & ~value);
}

// DMACON bits.
constexpr u16 dma_aud0 = 0x0001;
constexpr u16 dma_disk = 0x0010;
constexpr u16 dma_sprite = 0x0020;
constexpr u16 dma_blitter = 0x0040;
constexpr u16 dma_copper = 0x0080;
constexpr u16 dma_bitplane = 0x0100;
constexpr u16 dma_master = 0x0200;
constexpr u16 dma_blitter_priority = 0x0400;

// INTENA AND INTREQ to the set of processor levels it requests (bit n = level n).
extern const std::array<u8, 65536> irq_level_mask_table;

// value in the register's write form: bit 15 set sets the other given bits, clear clears
// them. Followed by the level update.
void write_intreq(u32 value);
// write_intreq, then the CIAs raise PORTS or EXTER again while they hold an interrupt.
void write_intreq_then_cia(u32 value);
u16 read_intreq();
// The INTENA register write: set or clear by bit 15, then the level update.
void write_intena(u32 value);

// ---------------------------------------------------------------------------------------
// Custom registers
// ---------------------------------------------------------------------------------------

// The bank of the custom chips, mapped over the 32 pages from 0xC00000; the 512-byte
// register block repeats through the range.
extern memory_bank custom_io_bank;

u32 custom_io_read_long(u32 address);
u32 custom_io_read_word(u32 address);
u32 custom_io_read_byte(u32 address);
void custom_io_write_long(u32 address, u32 value);
void custom_io_write_word(u32 address, u32 value);
void custom_io_write_byte(u32 address, u32 value);

// The single write path of every custom register (processor and copper), by offset
// address AND 0x1FE. Only the low 16 bits of value are used.
void custom_register_write(u32 hpos, u32 address, u32 value);
void write_dmacon(u32 hpos, u32 value);

// The last word that went over the custom-chip bus.
extern u16 custom_bus_value;

// Register classes: which accesses must see the copper brought up to date first.
constexpr u32 class_colour = 0x01;
constexpr u32 class_sprite = 0x02;
constexpr u32 class_bitplane = 0x04;
constexpr u32 class_blitter = 0x08;
constexpr u32 class_input = 0x10;
constexpr u32 class_disk = 0x20;
constexpr u32 class_beam = 0x40;
constexpr u32 class_audio = 0x80;
constexpr u32 class_copper = 0x100;  // always among the copper's pending classes

// One class mask per word register (offset >> 1); built by chipset_reset.
extern u32 register_class_table[256];
void build_register_class_table();

extern u16 COPCON;
extern u32 COP1LC;
extern u32 COP2LC;

// Emulated mouse of JOY0DAT: the two counters hold only the 8 bits the register shows.
extern s32 joy0_counter_x;
extern s32 joy0_counter_y;
extern s32 mouse_last_x;  // host mouse counters at the previous JOY0DAT read
extern s32 mouse_last_y;
extern int mouse_state_initialised;  // the host counters were taken over at a reset
extern u16 pot0_counter;
// Sprite collisions (none are detected, so it stays 0); read and cleared by CLXDAT.
extern u16 collision_word;

// Joystick words, written at each frame end by the joystick port sampling: the direction
// word of each port (added to the mouse counters in JOY0DAT for port 1) and its fire bits
// (bit 0 fire, bits 1 and 2 the second and third buttons).
extern int joy0dat_value;
extern int joy0_fire;
extern int joy1dat_value;
extern int joy1_fire;
extern int joy0_fire_seen;  // joy0_fire at the previous frame end

// Frame skipping: the host's wanted setting, put into effect by
// apply_frameskip_request.
extern int frameskip_request;
void apply_frameskip_request();
// Called when the host closes its video; nothing to do.
void display_leave_hook();

// ---------------------------------------------------------------------------------------
// Copper
// ---------------------------------------------------------------------------------------

enum copper_state_code : s32 {
  copper_stopped = 0,
  copper_after_jump = 1,
  copper_move_slow = 2,      // MOVE to a register without the fast flag latched
  copper_move_ready = 3,
  copper_fetch_first = 4,
  copper_move_fetched = 5,   // MOVE ready, next first word already fetched
  copper_fetch_second = 6,
  copper_wait_blitter = 7,
  copper_wait_latched = 8,   // 8 and 9
  copper_skip_latched = 10,  // 10 and 11
  copper_wait_setup = 12,
  copper_wait_position = 13,
};

extern s32 copper_state;
extern u32 copper_pc;
extern u32 copper_hpos;  // the copper's own position on the line, always even
extern s32 copper_active;
extern u32 copper_word1;
extern u32 copper_word2;
extern u32 copper_ir1;
extern u32 copper_ir2;
extern s32 copper_skip_next;
extern u32 copper_wait_v;
extern u32 copper_wait_h;
extern u32 copper_next_write_hpos;  // from the last prediction
extern u32 copper_write_classes;
extern const std::array<u8, 256> copper_fast_registers;

// Runs the copper on the current line up to a horizontal position.
void copper_run_to(u32 position);
// Runs the copper up to the current beam position (after every slice while polled).
void copper_catch_up();
// Looks ahead to find how long the copper can sleep, and arms slot 1 when it can.
void copper_predict();
// A blit ended: a copper waiting for the blitter resumes.
void copper_resume_after_blit();
// COPJMP1 (which 1) or COPJMP2 (2) written by the processor.
void copper_jump(u32 hpos, int which);
// The vertical position of the current line as the latched WAIT or SKIP compares it.
u32 copper_masked_line();

// ---------------------------------------------------------------------------------------
// Line end and frame end
// ---------------------------------------------------------------------------------------

extern s32 line_number;      // vertical beam position, 0 at the start of a frame
extern s32 line_length;      // colour clocks per line, 227 (PAL)
extern s32 lines_per_frame;  // 312 (PAL)
extern u16 long_frame;       // 0x8000 during a long interlaced frame
extern s32 long_frame_written;  // a VPOSW write changed long_frame in this frame
extern s32 disk_check_countdown;

// Handler of slot 0, once per line at the line end.
void line_end_event();
// The frame that just ended: drawing, pacing, and a quit request taken.
void finish_frame(u16 long_frame_word, s32 long_frame_was_written);
void reset_frame_pacing();

// ---------------------------------------------------------------------------------------
// Set-up and reset
// ---------------------------------------------------------------------------------------

// Bitplane DMA slots: [resolution 0 low, 1 high, 2 super-high][planes 0-8][slot 0-31]:
// 1 the slot is used, 0 free, -1 outside the fetch unit or a plane count the resolution
// cannot fetch.
extern s32 dma_cycle_table[3][9][32];
// Bit 7 - j of the index at bit 2j (even) or 2j + 1 (odd): two sprite data bytes
// interleaved into 2-bit pixels.
extern u32 plane_spread_even[256];
extern u32 plane_spread_odd[256];

void chipset_setup();
void chipset_reset();

// The blitter's bus wait: colour clocks for the processor to wait (0 none due).
u32 blit_cpu_stall_cycles();

// Sound output (start-up and menus).
int audio_open_output();
void audio_apply_sound_setting();
