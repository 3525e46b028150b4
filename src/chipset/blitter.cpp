// The blitter: its registers, the start and completion of a blit on event slot 4, the
// generic area loop with fill, the line loop, and the processor's bus wait while the
// blitter has priority. Common minterms of area blits take the routines of
// blitter_fast.cpp instead of the generic loop.
#include "chipset/blitter.h"

#include "chipset/chipset.h"
#include "chipset/seams.h"
#include "core/machine.h"
#include "core/memory.h"
#include "cpu/core.h"

u16 BLTCON0;
u16 BLTCON1;
u32 BLTAPT;
u32 BLTBPT;
u32 BLTCPT;
u32 BLTDPT;

blit_record blit_info;

u32 blit_state;
u32 blit_start_time;
u32 blit_stall_position;
u32 blit_diagram_row;

u32 blit_line_mode;
u32 blit_descending;
u32 blit_fill_carry_in;
u32 blit_fill_inclusive;
u32 blit_fill_on;
u32 blit_one_dot;

u32 line_bit_position;
u16 line_texture;
u16 line_a_word;
u32 line_c_pointer;
u32 line_d_pointer;
u32 line_dot_drawn;
u32 line_sign;

u32 blit_mask_table[blit_mask_entries];
blit_fill_entry blit_fill_table[256 * 4];
u32 blit_fast_paths_on = 1;

// Per row: lead-in length L, period P, the L lead-in entries, then the P repeated ones.
const u8 blit_cycle_diagram[16][10] = {
    {0, 1, 0},                    // none
    {0, 2, 4, 0},                 // D
    {0, 2, 3, 0},                 // C
    {2, 3, 3, 0, 0, 3, 4},        // C D
    {0, 3, 2, 0, 0},              // B
    {2, 3, 2, 0, 0, 2, 4},        // B D
    {0, 3, 2, 3, 0},              // B C
    {3, 4, 2, 3, 0, 0, 2, 3, 4},  // B C D
    {0, 2, 1, 0},                 // A
    {2, 2, 1, 0, 1, 4},           // A D
    {0, 2, 1, 3},                 // A C
    {3, 3, 1, 3, 0, 1, 3, 4},     // A C D
    {2, 3, 1, 2, 0, 1, 2},        // A B
    {3, 3, 1, 2, 0, 1, 2, 4},     // A B D
    {0, 3, 1, 2, 3},              // A B C
    {4, 4, 1, 2, 3, 0, 1, 2, 3, 4},  // A B C D
};

namespace {

// Every chip RAM access of the blitter stays inside chip RAM, whatever the pointers hold.

// 16-bit rotations, widened so that no shift depends on integer promotion.
inline u16 rotate_right16(u32 value, u32 n) {
  value &= 0xFFFF;
  n &= 15;
  return static_cast<u16>((value >> n) | (value << (16 - n)));
}
inline u16 rotate_left16(u32 value, u32 n) { return rotate_right16(value, (16 - (n & 15)) & 15); }

inline s32 modulo_value(u32 value) { return static_cast<s32>(static_cast<s16>(static_cast<u16>(value & 0xFFFE))); }

inline void set_high(u32 &pointer, u32 value) { pointer = (pointer & 0xFFFF) | ((value & 0xFFFF) << 16); }
inline void set_low(u32 &pointer, u32 value) { pointer = (pointer & 0xFFFF0000u) | (value & 0xFFFE); }

// Slot 4 armed `delay` units ahead, with next_due_time brought up to date: this runs from
// register writes inside a processor slice as well as from the slot's own handler.
void arm_blitter_slot(u32 delay) {
  event_slot &slot = event_slots[slot_blitter];
  slot.armed = 1;
  slot.base_time = machine_time;
  slot.due_time = machine_time + delay;
  update_next_due_time();
}

constexpr u32 blit_retry_delay = 10 * colour_clock_units;  // blitter DMA off: try again later

inline bool blitter_dma_on() { return (DMACON & (dma_master | dma_blitter)) == (dma_master | dma_blitter); }

// The blit is done now, or put off while blitter DMA is off.
void complete_or_postpone() {
  if (blitter_dma_on()) {
    perform_blit();
    write_intreq_then_cia(reg_set_clr | int_blit);
    cpu_service_flags &= ~service_blitter_bus;
    event_slots[slot_blitter].armed = 0;
    update_next_due_time();  // a register write may have done the blit inside a slice
  } else {
    arm_blitter_slot(blit_retry_delay);
  }
}

// --- Area blits ---

// Moves a used channel's register past the whole blit and hands out its working pointer;
// a channel that takes no part gets working pointer 0.
inline u32 take_working_pointer(u32 &reg, bool used, s32 modulo, u32 height, u32 width, bool descending) {
  if (!used) return 0;
  const u32 start = reg;
  const u32 span = height * (2 * width + static_cast<u32>(modulo));
  reg = descending ? reg - span : reg + span;
  return start;
}

// The generic area loop: any minterm, fill, and D written one word late, so that a
// destination one word ahead of a source still reads the source as it was.
template <bool Descending>
void generic_area_blit(u32 a_ptr, u32 b_ptr, u32 c_ptr, u32 d_ptr) {
  blit_record &bi = blit_info;
  const u32 step = Descending ? 0u - 2u : 2u;
  const u32 minterm = BLTCON0 & 0xFF;
  const u32 a_mod = static_cast<u32>(Descending ? -bi.a_modulo : bi.a_modulo);
  const u32 b_mod = static_cast<u32>(Descending ? -bi.b_modulo : bi.b_modulo);
  const u32 c_mod = static_cast<u32>(Descending ? -bi.c_modulo : bi.c_modulo);
  const u32 d_mod = static_cast<u32>(Descending ? -bi.d_modulo : bi.d_modulo);
  const u32 fill_on = blit_fill_on;
  const u32 fill_base = blit_fill_inclusive ? 2u : 0u;
  const u32 first_mask = blit_mask_first_index(bi.width);

  u32 prev_a = 0;
  u32 prev_b = 0;
  u32 b_shifted = bi.b_hold;
  u32 c_data = bi.c_data;
  u32 d_data = bi.d_data;
  bool d_pending = false;
  u32 d_pending_address = 0;
  u32 zero = bi.zero_flag;

  for (u32 row = 0; row < bi.height; row++) {
    u32 carry = blit_fill_carry_in;  // the fill carry restarts on every row
    u32 mask_index = first_mask;
    for (u32 word = 0; word < bi.width; word++, mask_index++) {
      u32 a_word;
      if (a_ptr) {
        a_word = chip_ram_word(a_ptr);
        a_ptr += step;
      } else {
        a_word = bi.a_data;
      }
      const u32 masked_a = a_word & blit_mask_table[mask_index] & 0xFFFF;

      if (b_ptr) {
        const u32 b_word = chip_ram_word(b_ptr);
        b_ptr += step;
        b_shifted = Descending ? ((b_word << 16) | prev_b) >> bi.b_shift_complement
                               : ((prev_b << 16) | b_word) >> bi.b_shift;
        b_shifted &= 0xFFFF;
        prev_b = b_word;
      }
      if (c_ptr) {
        c_data = chip_ram_word(c_ptr);
        c_ptr += step;
      }
      if (d_pending) chip_ram_word(d_pending_address) = static_cast<u16>(d_data);

      const u32 a_shifted = Descending ? ((masked_a << 16) | prev_a) >> bi.a_shift_complement
                                       : ((prev_a << 16) | masked_a) >> bi.a_shift;
      prev_a = masked_a;

      d_data = blit_minterm(a_shifted, b_shifted, c_data, minterm) & 0xFFFF;
      if (fill_on) {
        const blit_fill_entry &lo = blit_fill_table[(d_data & 0xFF) * 4 + fill_base + carry];
        carry = lo.carry_out;
        const blit_fill_entry &hi = blit_fill_table[(d_data >> 8) * 4 + fill_base + carry];
        carry = hi.carry_out;
        d_data = (static_cast<u32>(hi.filled) << 8) | lo.filled;
      }
      if (d_data) zero = 0;
      if (d_ptr) {
        d_pending = true;
        d_pending_address = d_ptr;
        d_ptr += step;
      }
    }
    if (a_ptr) a_ptr += a_mod;
    if (b_ptr) b_ptr += b_mod;
    if (c_ptr) c_ptr += c_mod;
    if (d_ptr) d_ptr += d_mod;
  }
  if (d_pending) chip_ram_word(d_pending_address) = static_cast<u16>(d_data);

  bi.b_hold = static_cast<u16>(b_shifted);
  bi.c_data = static_cast<u16>(c_data);
  bi.d_data = static_cast<u16>(d_data);
  bi.zero_flag = zero;
}

void area_blit() {
  blit_record &bi = blit_info;
  const u32 width = bi.width;
  const u32 first = blit_mask_first_index(width);
  const u32 last = blit_mask_entries - 1;
  blit_mask_table[first] = bi.first_word_mask;
  blit_mask_table[last] &= bi.last_word_mask;

  const bool desc = blit_descending != 0;
  const u32 height = bi.height;
  const u32 a = take_working_pointer(BLTAPT, BLTCON0 & bltcon0_use_a, bi.a_modulo, height, width, desc);
  const u32 b = take_working_pointer(BLTBPT, BLTCON0 & bltcon0_use_b, bi.b_modulo, height, width, desc);
  const u32 c = take_working_pointer(BLTCPT, BLTCON0 & bltcon0_use_c, bi.c_modulo, height, width, desc);
  const u32 d = take_working_pointer(BLTDPT, BLTCON0 & bltcon0_use_d, bi.d_modulo, height, width, desc);

  const blit_fast_routine fast = blit_fill_on || !blit_fast_paths_on ? nullptr
                                 : desc ? blit_fast_descending[BLTCON0 & 0xFF]
                                        : blit_fast_ascending[BLTCON0 & 0xFF];
  if (fast)
    fast(a, b, c, d, bi);
  else if (desc)
    generic_area_blit<true>(a, b, c, d);
  else
    generic_area_blit<false>(a, b, c, d);

  blit_mask_table[first] = 0xFFFF;
  blit_mask_table[last] = 0xFFFF;
}

// --- Line blits ---

// One X step: right (+1) or left (-1) through the 16 bits of a word, the line pointers
// moving a word when the position leaves it.
inline void line_step_x(bool left) {
  if (left) {
    if (line_bit_position == 0) {
      line_bit_position = 15;
      line_c_pointer -= 2;
      line_d_pointer -= 2;
    } else {
      line_bit_position -= 1;
    }
  } else {
    if (line_bit_position == 15) {
      line_bit_position = 0;
      line_c_pointer += 2;
      line_d_pointer += 2;
    } else {
      line_bit_position += 1;
    }
  }
}

// One Y step: a row down or up by the C modulo; a new row may take a dot again.
inline void line_step_y(bool up) {
  const u32 mod = static_cast<u32>(blit_info.c_modulo);
  if (up) {
    line_c_pointer -= mod;
    line_d_pointer -= mod;
  } else {
    line_c_pointer += mod;
    line_d_pointer += mod;
  }
  line_dot_drawn = 0;
}

void line_blit() {
  blit_record &bi = blit_info;
  const u32 minterm = BLTCON0 & 0xFF;
  const bool use_c = BLTCON0 & bltcon0_use_c;
  const bool sud = BLTCON1 & bltcon1_sud;
  const bool sul = BLTCON1 & bltcon1_sul;
  const bool aul = BLTCON1 & bltcon1_aul;
  line_bit_position &= 15;

  while (bi.height) {
    if (use_c) bi.c_data = chip_ram_word(BLTCPT);

    u32 a = static_cast<u32>(line_a_word) >> line_bit_position;
    if (blit_one_dot && line_dot_drawn) a = 0;
    line_dot_drawn = 1;
    const u32 b = (line_texture & 1) ? 0xFFFFu : 0u;
    const u32 d = blit_minterm(a, b, bi.c_data, minterm) & 0xFFFF;
    bi.d_data = static_cast<u16>(d);

    // The error term in the A pointer decides between a step of both axes and one of the
    // major axis alone.
    if (!line_sign) {
      BLTAPT += static_cast<u32>(bi.a_modulo);
      if (sud) {
        line_step_y(sul);
        line_step_x(aul);
      } else {
        line_step_x(sul);
        line_step_y(aul);
      }
    } else {
      BLTAPT += static_cast<u32>(bi.b_modulo);
      if (sud)
        line_step_x(aul);
      else
        line_step_y(aul);
    }
    line_sign = (BLTAPT >> 15) & 1;
    if (d) bi.zero_flag = 0;

    chip_ram_word(BLTDPT) = static_cast<u16>(d);  // line mode writes D whatever USED says
    line_texture = rotate_left16(line_texture, 1);

    bi.height -= 1;
    BLTCPT = line_c_pointer;
    BLTDPT = line_d_pointer;
  }
}

}  // namespace

// --- Register writes ---

void blitter_register_write(u32 reg, u32 value) {
  reg &= 0x1FE;
  value &= 0xFFFF;
  // BLTCON0L, BLTSIZV and BLTSIZH have no effect, and leave a pending blit alone.
  if (reg == 0x05A || reg == 0x05C || reg == 0x05E) return;
  finish_pending_blit(reg >= 0x060 && reg <= 0x066 ? 1u : 0u);

  switch (reg) {
    case 0x040:
      BLTCON0 = static_cast<u16>(value);
      line_bit_position = value >> 12;
      break;
    case 0x042: BLTCON1 = static_cast<u16>(value); break;
    case 0x044: blit_info.first_word_mask = static_cast<u16>(value); break;
    case 0x046: blit_info.last_word_mask = static_cast<u16>(value); break;
    case 0x048: set_high(BLTCPT, value); break;
    case 0x04A: set_low(BLTCPT, value); break;
    case 0x04C: set_high(BLTBPT, value); break;
    case 0x04E: set_low(BLTBPT, value); break;
    case 0x050: set_high(BLTAPT, value); break;
    case 0x052: set_low(BLTAPT, value); break;
    case 0x054: set_high(BLTDPT, value); break;
    case 0x056: set_low(BLTDPT, value); break;
    case 0x058: {
      const u32 width = value & 63;
      const u32 height = value >> 6;
      blit_info.width = width ? width : 64;
      blit_info.height = height ? height : 1024;
      blit_state = 1;
      start_blit();
      break;
    }
    case 0x060: blit_info.c_modulo = modulo_value(value); break;
    case 0x062: blit_info.b_modulo = modulo_value(value); break;
    case 0x064: blit_info.a_modulo = modulo_value(value); break;
    case 0x066: blit_info.d_modulo = modulo_value(value); break;
    case 0x070: blit_info.c_data = static_cast<u16>(value); break;
    case 0x072: {
      blit_info.b_data = static_cast<u16>(value);
      const u32 shift = static_cast<u32>(BLTCON1) >> 12;
      const u32 held = (BLTCON1 & bltcon1_desc) ? value << shift : value >> shift;
      blit_info.b_hold = static_cast<u16>(held & 0xFFFF);
      break;
    }
    case 0x074: blit_info.a_data = static_cast<u16>(value); break;
    default: break;
  }
}

// --- Start and completion ---

void start_blit() {
  blit_start_time = machine_time;
  blit_stall_position = 0;
  blit_diagram_row = (static_cast<u32>(BLTCON0) >> 8) & 15;

  blit_record &bi = blit_info;
  bi.zero_flag = 1;
  bi.a_shift = static_cast<u32>(BLTCON0) >> 12;
  bi.b_shift = static_cast<u32>(BLTCON1) >> 12;
  bi.a_shift_complement = 16 - bi.a_shift;
  bi.b_shift_complement = 16 - bi.b_shift;

  blit_line_mode = BLTCON1 & bltcon1_line;
  if (blit_line_mode) {
    line_texture = rotate_right16(bi.b_data, bi.b_shift);
    line_c_pointer = BLTCPT;
    line_d_pointer = BLTDPT;
    blit_one_dot = (BLTCON1 & bltcon1_sing) ? 1 : 0;
    line_a_word = bi.a_data;
    line_sign = (BLTCON1 & bltcon1_sign) ? 1 : 0;
    line_dot_drawn = 0;
  } else {
    blit_fill_carry_in = (BLTCON1 & bltcon1_fci) ? 1 : 0;
    blit_fill_inclusive = (BLTCON1 & bltcon1_ife) ? 1 : 0;
    blit_fill_on = (BLTCON1 & (bltcon1_ife | bltcon1_efe)) ? 1 : 0;
    blit_descending = (BLTCON1 & bltcon1_desc) ? 1 : 0;
  }

  arm_blitter_slot(colour_clock_units);

  if ((DMACON & (dma_master | dma_blitter_priority)) == (dma_master | dma_blitter_priority)) {
    core_end_slice();
    cpu_service_flags |= service_blitter_bus;
  } else {
    cpu_service_flags &= ~service_blitter_bus;
  }
}

void finish_pending_blit(u32 modulo_write) {
  if (!blit_state) return;
  // A modulo written before the blit's start leaves it pending. The clock wraps, so
  // "before" is the sign of the distance, not a comparison of raw values.
  if (modulo_write && static_cast<s32>(machine_time - blit_start_time) < 0) return;
  complete_or_postpone();
}

void blitter_event() {
  if (!blit_state) {
    event_slots[slot_blitter].armed = 0;
    return;
  }
  complete_or_postpone();
}

void perform_blit() {
  if (blit_line_mode)
    line_blit();
  else
    area_blit();
  blit_state = 0;
  copper_resume_after_blit();
}

// --- Tables, reset ---

void build_blit_tables() {
  for (u32 &m : blit_mask_table) m = 0xFFFF;
  for (u32 value = 0; value < 256; value++) {
    for (u32 inclusive = 0; inclusive < 2; inclusive++) {
      for (u32 carry_in = 0; carry_in < 2; carry_in++) {
        u32 carry = carry_in;
        u32 filled = 0;
        for (u32 bit = 0; bit < 8; bit++) {
          const u32 original = (value >> bit) & 1;
          u32 out = original;
          if (carry) out = inclusive ? 1 : out ^ 1;
          filled |= out << bit;
          if (original) carry ^= 1;
        }
        blit_fill_entry &e = blit_fill_table[value * 4 + inclusive * 2 + carry_in];
        e.filled = static_cast<u8>(filled);
        e.carry_out = static_cast<u8>(carry);
      }
    }
  }
}

void blitter_reset() { blit_state = 0; }

// --- The processor's bus wait ---

u32 blit_cpu_stall_cycles() {
  if (!(cpu_service_flags & service_blitter_bus) || !blit_state || !blitter_dma_on()) return 0;
  const u32 elapsed = (machine_time - blit_start_time) >> 9;
  if (static_cast<s32>(blit_stall_position) >= static_cast<s32>(elapsed)) return 0;

  const u8 *row = blit_cycle_diagram[blit_diagram_row & 15];
  const u32 lead = row[0];
  const u32 period = row[1];
  const u32 wanted = elapsed - blit_stall_position;
  u32 count = 0;
  u32 p = blit_stall_position;
  for (;;) {
    const u32 entry = p < lead ? row[2 + p] : row[2 + lead + (p - lead) % period];
    count += 1;
    p += 1;
    if (entry == 0) {
      blit_stall_position = p;
      return 0;  // the processor gets this free cycle
    }
    if (count == wanted) {
      blit_stall_position = p;
      return count;
    }
  }
}
