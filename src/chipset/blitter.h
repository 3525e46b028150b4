// The blitter: area blits through the four channels A, B, C (sources) and D (destination)
// with any logic function of three inputs, barrel shifts, first/last-word masks, both
// address directions and area fill, and the line-drawing mode.
//
// A blit is never stepped in time: it is done whole, at one moment, one colour clock after
// the BLTSIZE write (event slot 4), or earlier when the processor writes a blitter register
// while it is still pending. Until then the blitter reads back busy. With BLTPRI on, the
// processor is held off the bus by the channels' cycle diagram.
#pragma once
#include <array>

#include "core/types.h"

// ---------------------------------------------------------------------------------------
// Registers (write-only to the processor)
// ---------------------------------------------------------------------------------------

extern u16 BLTCON0;  // 15-12 ASH, 11 USEA, 10 USEB, 9 USEC, 8 USED, 7-0 minterm
extern u16 BLTCON1;  // 15-12 BSH, 0 LINE; area: 1 DESC, 2 FCI, 3 IFE, 4 EFE;
                     // line: 1 SING, 2 AUL, 3 SUL, 4 SUD, 6 SIGN
extern u32 BLTAPT;   // channel pointers: high half as written, low half even
extern u32 BLTBPT;
extern u32 BLTCPT;
extern u32 BLTDPT;

constexpr u16 bltcon0_use_a = 0x0800;
constexpr u16 bltcon0_use_b = 0x0400;
constexpr u16 bltcon0_use_c = 0x0200;
constexpr u16 bltcon0_use_d = 0x0100;
constexpr u16 bltcon1_line = 0x0001;
constexpr u16 bltcon1_desc = 0x0002;  // area mode
constexpr u16 bltcon1_fci = 0x0004;
constexpr u16 bltcon1_ife = 0x0008;
constexpr u16 bltcon1_efe = 0x0010;
constexpr u16 bltcon1_sing = 0x0002;  // line mode
constexpr u16 bltcon1_aul = 0x0004;
constexpr u16 bltcon1_sul = 0x0008;
constexpr u16 bltcon1_sud = 0x0010;
constexpr u16 bltcon1_sign = 0x0040;

// ---------------------------------------------------------------------------------------
// The blit in progress
// ---------------------------------------------------------------------------------------

struct blit_record {
  u32 zero_flag;  // 1 from BLTSIZE until a D word (after fill) is non-zero: DMACONR BZERO
  u32 a_shift;    // taken from BLTCON0 and BLTCON1 at BLTSIZE
  u32 b_shift;
  u32 a_shift_complement;  // 16 - shift
  u32 b_shift_complement;
  u16 a_data;  // BLTADAT
  u16 b_data;  // BLTBDAT
  u16 c_data;  // BLTCDAT, or the last C word read
  u16 d_data;  // the last D word produced
  u16 b_hold;  // the shifted B word: set by BLTBDAT, left at the last one by a blit
  u16 first_word_mask;  // BLTAFWM
  u16 last_word_mask;   // BLTALWM
  u32 height;  // rows, 1..1024
  u32 width;   // words per row, 1..64
  s32 a_modulo;  // added (ascending) or subtracted (descending) at each row end
  s32 b_modulo;
  s32 c_modulo;
  s32 d_modulo;
};

extern blit_record blit_info;

// 0 while no blit is pending; BLTSIZE sets 1. Any other value reads back as DMACONR BBUSY.
extern u32 blit_state;
extern u32 blit_start_time;      // machine_time of the BLTSIZE write
extern u32 blit_stall_position;  // colour clocks of the cycle diagram already given to the CPU
extern u32 blit_diagram_row;     // (BLTCON0 >> 8) AND 15 at BLTSIZE

// Mode flags latched at BLTSIZE.
extern u32 blit_line_mode;
extern u32 blit_descending;
extern u32 blit_fill_carry_in;
extern u32 blit_fill_inclusive;
extern u32 blit_fill_on;
extern u32 blit_one_dot;

// Line-mode working set. line_bit_position is set by BLTCON0 writes and moved by the line
// loop, so it carries over to a following line blit.
extern u32 line_bit_position;  // 0..15, the pixel's bit counted from the left
extern u16 line_texture;       // B data rotated right by the B shift
extern u16 line_a_word;        // A data
extern u32 line_c_pointer;
extern u32 line_d_pointer;
extern u32 line_dot_drawn;  // a dot was put on the current row (one-dot mode)
extern u32 line_sign;

// ---------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------

// All 0xFFFF at rest. A blit of width w reads the top w entries, one per word of a row:
// the first of them holds the first-word mask and the last the last-word mask (a one-word
// row reads the AND of both). perform_blit puts them in and takes them out again.
constexpr u32 blit_mask_entries = 2048;
extern u32 blit_mask_table[blit_mask_entries];
inline u32 blit_mask_first_index(u32 width) { return blit_mask_entries - width; }

// {filled byte, carry out} by byte value * 4 + (2 if inclusive) + carry in.
struct blit_fill_entry {
  u8 filled;
  u8 carry_out;
};
extern blit_fill_entry blit_fill_table[256 * 4];

// Per channel combination (BLTCON0 bits 11-8): lead-in length, period, then the lead-in
// entries followed by the repeated ones. 1 A, 2 B, 3 C, 4 D, 0 a free cycle.
extern const u8 blit_cycle_diagram[16][10];

// Dedicated routines for common minterms of area blits without fill (blitter_fast.h), by
// minterm, one table per direction; a null entry sends the blit to the generic loop.
// Arguments: the working pointers of A, B, C and D (0 for a channel that takes no part)
// and the blit record.
using blit_fast_routine = void (*)(u32 a_pointer, u32 b_pointer, u32 c_pointer, u32 d_pointer,
                                   blit_record &info);
extern const std::array<blit_fast_routine, 256> blit_fast_ascending;
extern const std::array<blit_fast_routine, 256> blit_fast_descending;

// ---------------------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------------------

// The logic function of three inputs: result bit i is bit (4 a_i + 2 b_i + c_i) of the
// minterm. Only the low 16 bits matter to the callers.
inline u32 blit_minterm(u32 a, u32 b, u32 c, u32 minterm) {
  u32 r = 0;
  if (minterm & 0x80) r |= a & b & c;
  if (minterm & 0x40) r |= a & b & ~c;
  if (minterm & 0x20) r |= a & ~b & c;
  if (minterm & 0x10) r |= a & ~b & ~c;
  if (minterm & 0x08) r |= ~a & b & c;
  if (minterm & 0x04) r |= ~a & b & ~c;
  if (minterm & 0x02) r |= ~a & ~b & c;
  if (minterm & 0x01) r |= ~a & ~b & ~c;
  return r;
}

inline bool blitter_busy() { return blit_state != 0; }
// The zero flag, read back as DMACONR BZERO.
inline bool blitter_zero_flag() { return blit_info.zero_flag != 0; }

// Writes of the blitter registers 0x040-0x058, 0x060-0x066 and 0x070-0x074: a pending blit
// is finished first; BLTSIZE starts one.
void blitter_register_write(u32 reg, u32 value);
// The tail of a BLTSIZE write: latches the blit and arms slot 4 one colour clock ahead.
void start_blit();
// Performs a pending blit before a register write (modulo_write: the write is of a modulo
// register); with blitter DMA off the blit is put off ten colour clocks instead.
void finish_pending_blit(u32 modulo_write);
// Handler of event slot 4.
void blitter_event();
// The whole pending blit, line or area.
void perform_blit();
// One-time set-up: the mask table at rest and the fill table.
void build_blit_tables();
// Machine reset: no blit pending. Registers, the record and the tables keep their contents.
void blitter_reset();
// Colour clocks for the processor to wait on the bus (0: none due now, or a free cycle).
// Declared with the chipset's interface as well.
u32 blit_cpu_stall_cycles();
