/*
 * Lists where results may differ from the recorded 68000 test cases, and why. Each table row pairs
 * an instruction family and an opcode mask and match with the fields that may differ and a reason.
 * Where the opcode alone is too broad, a row also names a predicate, which works out from the
 * case's registers, RAM, bus cycles or final state whether the special situation arose. The
 * predicates only read the case and share no state, so they can run in any order. Callers get the
 * table through core_departures.
 */
#include "departures.h"

namespace vectors {

namespace {

// --- What the departures look at in a case ---

u32 initial_a7(const processor_state &s) { return (s.sr & 0x2000) ? s.ssp : s.usp; }
// A7 stands for one of two stack pointers, picked by the supervisor bit of the initial SR, so it
// can't be taken from the array like A0 to A6.
u32 initial_areg(const processor_state &s, unsigned n) { return n == 7 ? initial_a7(s) : s.a[n]; }

// The byte at an address as the case's initial RAM lists it (absent: the RAM is clear).
u32 initial_byte(const vector_case &c, u32 address) {
  // The 68000 has 24 address lines. An address register of 0 decremented by 1 becomes 0xFFFFFFFF,
  // which must be looked up as 0xFFFFFF.
  address &= 0xFFFFFF;
  for (const ram_byte &b : c.initial.ram)
    if (b.address == address) return b.value;
  return 0;
}

// X is bit 4 of the status register.
u32 extend_of(const vector_case &c) { return (c.initial.sr >> 4) & 1; }
// Both digits must be 0 to 9: 0x99 passes, 0x9A fails on its low digit and 0xA0 on its high one.
// The high digit isn't masked, so a value above 0xFF fails too; callers pass a single byte.
bool is_decimal(u32 byte) { return (byte & 0x0F) <= 9 && (byte >> 4) <= 9; }

// The n-th data read of a case on the 68000 (function code 1 or 5), or -1.
long data_read(const vector_case &c, unsigned n) {
  // Masking the function code with 3 joins user data (1) and supervisor data (5) and leaves out
  // program fetches (2 and 6). n counts down on matching reads only, so 0 gives the first and 1
  // the second. The result is a long so that -1 can't be mistaken for a value read.
  for (const bus_cycle &b : c.transactions) {
    if ((b.kind == 'r' || b.kind == 't') && (b.function_code & 3) == 1) {
      if (n == 0) return static_cast<long>(b.value);
      n--;
    }
  }
  return -1;
}

// Tells that an exception was taken by its fetch of the handler address. Each vector is a long
// word at four times its number, read as two words: vector 5 is at addresses 20 and 22. Seeing
// either read is enough.
bool reads_vector(const vector_case &c, unsigned vector) {
  for (const bus_cycle &b : c.transactions)
    if (b.kind == 'r' && (b.address == vector * 4 || b.address == vector * 4 + 2)) return true;
  return false;
}

// --- Decimal arithmetic ---

// ABCD and SBCD, register or -(Ay),-(Ax) form: at least one operand is not packed decimal.
bool non_decimal_operands(const vector_case &c) {
  const u16 op = c.opcode();
  const unsigned x = (op >> 9) & 7, y = op & 7;
  u32 s, d;
  // Bit 3 of the opcode selects the memory form with predecrement; clear, both operands are the
  // low bytes of data registers.
  if (op & 8) {
    u32 ay = initial_areg(c.initial, y);
    u32 ax = initial_areg(c.initial, x);
    // A byte predecrement moves an address register by 1, but A7 by 2, because the stack pointer
    // must stay even.
    ay -= y == 7 ? 2 : 1;
    // With the same register on both sides the source is decremented first and the destination
    // goes on from there. If A3 is 0x1000, the source is at 0xFFF and the destination at 0xFFE.
    if (x == y) ax = ay;
    ax -= x == 7 ? 2 : 1;
    s = initial_byte(c, ay);
    d = initial_byte(c, ax);
  } else {
    s = c.initial.d[y] & 0xFF;
    d = c.initial.d[x] & 0xFF;
  }
  return !is_decimal(s) || !is_decimal(d);
}

// The operand byte of NBCD: the low byte of Dn, or the byte read from memory.
long nbcd_operand(const vector_case &c) {
  const u16 word = c.opcode();
  // Mode 0 is a data register. In the other modes the operand is the first data read of the case,
  // which avoids working out the effective address here; the result is -1 if there was no such
  // read.
  if ((word & 0x38) == 0) return c.initial.d[word & 7] & 0xFF;
  return data_read(c, 0);
}

// A missing operand is -1, not 0, so a case without a data read doesn't match.
bool nbcd_of_zero_with_x_clear(const vector_case &c) { return nbcd_operand(c) == 0 && extend_of(c) == 0; }

bool nbcd_of_non_decimal_byte(const vector_case &c) {
  const long s = nbcd_operand(c);
  // The test for a negative value has to come first: -1 cast to u32 is 0xFFFFFFFF, which would
  // count as not decimal.
  return s >= 0 && !is_decimal(static_cast<u32>(s));
}

// --- Multiply and divide ---

bool zero_divide(const vector_case &c) { return reads_vector(c, 5); }

// The 68000 reports a division overflow with V set.
bool division_overflows(const vector_case &c) { return !zero_divide(c) && (c.final.sr & 2) != 0; }

// --- Shifts ---

// ASR with the count in a register: a count above the operand width of a negative operand.
template <unsigned Bits>
bool asr_past_the_width_of_a_negative(const vector_case &c) {
  const u16 op = c.opcode();
  // The count register is named in bits 11-9, and the 68000 uses its value modulo 64, so 65 shifts
  // by 1.
  const u32 count = c.initial.d[(op >> 9) & 7] & 63;
  const u32 operand = c.initial.d[op & 7];
  // The comparison is strict because a count equal to the width still shifts a real operand bit
  // out last. For a byte of 0x80, a count of 8 doesn't match and a count of 9 does.
  return count > Bits && ((operand >> (Bits - 1)) & 1);
}

// A byte shift's record that changes bits 8-31 of its register, which no byte shift does.
bool changes_the_upper_bytes(const vector_case &c) {
  const unsigned r = c.opcode() & 7;
  // XOR leaves a 1 at each bit that changed, and the mask drops the low byte, which a byte shift
  // may change.
  return ((c.initial.d[r] ^ c.final.d[r]) & 0xFFFFFF00u) != 0;
}

// --- Address arithmetic ---

bool memory_source(const vector_case &c) {
  const u16 op = c.opcode();
  // Modes 0 and 1 are data and address registers. Immediate data is coded as mode 7 with register
  // 4 (0x3C), so it has to be excluded by name, while the PC-relative forms of mode 7 do count as
  // memory.
  return ((op >> 3) & 7) >= 2 && (op & 0x3F) != 0x3C;
}
// The exact opposite of memory_source: the ADDA.W and SUBA.W rows use one and the ADDA.L and
// SUBA.L rows the other.
bool register_or_immediate_source(const vector_case &c) { return !memory_source(c); }

// --- Single-operand instructions ---

bool memory_operand(const vector_case &c) { return (c.opcode() & 0x38) != 0; }

// The long operand of NEGX.L: Dn, or the two words read from memory.
bool negx_l_of_all_ones_with_x_set(const vector_case &c) {
  const u16 word = c.opcode();
  u32 s;
  if ((word & 0x38) == 0) {
    s = c.initial.d[word & 7];
  } else {
    // The first data read is taken as the high word and the second as the low word. If either is
    // absent the operand is unknown, and the case isn't excused.
    const long hi = data_read(c, 0), lo = data_read(c, 1);
    if (hi < 0 || lo < 0) return false;
    s = (static_cast<u32>(hi) << 16) | static_cast<u32>(lo);
  }
  // The one operand where the result hides the borrow: 0 - 0xFFFFFFFF - 1 is 0 in 32 bits.
  return s == 0xFFFFFFFF && extend_of(c) == 1;
}

// Register and memory forms are kept apart because their rows excuse different fields: the data
// register for one, memory for the other.
bool nbcd_register_non_decimal(const vector_case &c) { return !memory_operand(c) && nbcd_of_non_decimal_byte(c); }
bool nbcd_memory_non_decimal(const vector_case &c) { return memory_operand(c) && nbcd_of_non_decimal_byte(c); }

// --- Traps, CHK, bit operations, MOVEM ---

bool overflow_set(const vector_case &c) { return c.initial.sr & 0x02; }
// Vector 6 belongs to CHK, so its fetch shows that the check failed and trapped.
bool takes_vector_6(const vector_case &c) { return reads_vector(c, 6); }
// Bits 0 to 2 are C, V and Z. N is bit 3 and is left out, so a case where N alone changes doesn't
// match.
bool changes_cvz(const vector_case &c) { return (c.initial.sr ^ c.final.sr) & 0x07; }
// The bit number of a BCHG, BCLR or BSET on Dn: from the register named in bits 11-9 or from
// the extension word.
bool low_bit_number(const vector_case &c) {
  const u16 word = c.opcode();
  // Bit 8 set means the number is in a data register; clear, it is in the word after the opcode,
  // which is the second prefetched word.
  const u32 number = (word & 0x0100) ? c.initial.d[(word >> 9) & 7] : c.initial.prefetch[1];
  // On a data register the bit number counts modulo 32: 47 means bit 15 and matches, 48 means bit
  // 16 and doesn't.
  return (number & 31) < 16;
}
// MOVEM modes other than (An)+ and -(An).
bool movem_fixed_address(const vector_case &c) {
  const unsigned mode = (c.opcode() >> 3) & 7;
  // Mode 3 is (An)+ and mode 4 is -(An).
  return mode != 3 && mode != 4;
}

// X is not among these, so a difference in X after a zero divide is not excused.
constexpr u32 zero_divide_fields = field::flag_n | field::flag_z | field::flag_v | field::flag_c | field::frame;
// V is left out because the decimal rows for V stand on their own and hold for decimal operands
// too.
constexpr u32 decimal_result_flags = field::flag_c | field::flag_x | field::flag_n | field::flag_z;
constexpr const char *decimal_steps_reason =
    "on operands that are not packed decimal, ABCD and SBCD give what their decimal steps give";
// For example, with X clear a byte of 0x25 gives 0x9A - 0x25 = 0x75, already the answer. A byte of
// 0x20 gives 0x7A, whose low digit of 0xA carries to make 0x80.
constexpr const char *nbcd_steps_reason =
    "NBCD of a byte that is not two decimal digits takes the same two steps as a decimal byte: 0x9A minus "
    "the byte and X, then a low digit of 0xA carried into the high digit (0xA0 gives 0, which leaves Z as "
    "it was)";
constexpr const char *defective_record_reason =
    "defective record: it changes bits 8-31 of the register, which no byte shift does";

// The mask keeps the shift group, the long size and the bit for a count in a register. It leaves
// direction, kind and both register numbers open, so the eight uses below share one pattern and
// differ only in family. The macro ends in a comma, so its uses are written without one.
#define LONG_REGISTER_SHIFT_ROW(FAMILY)                                              \
  {.family = FAMILY, .mask = 0xF0E0, .match = 0xE0A0, .may_differ = field::cycles,   \
   .reason = "a long shift or rotate by a count in a register charges 6 plus 2 per position"},

// One family may have several rows, each excusing its own fields under its own condition, so a
// wide excuse such as a changed result stays tied to the narrow case that needs it. Masks leave
// open the opcode bits that don't matter: 0xF1F0 takes both forms of ABCD, while 0xF1F8 tells
// register from memory. The word and long rows of MOVEM and MOVEP share mask and match, so their
// family must be right. The two ASL.b rows also give a serial, which ties each to a single record.
const departure table[] = {
    // --- Published records that no 68000 can give ---
    {.family = "ASL.b", .mask = 0xF1D8, .match = 0xE100, .may_differ = field::dn_low,
     .reason = defective_record_reason, .applies = changes_the_upper_bytes, .serial = 1583},
    {.family = "ASL.b", .mask = 0xF1D8, .match = 0xE100, .may_differ = field::dn_low,
     .reason = defective_record_reason, .applies = changes_the_upper_bytes, .serial = 1761},

    // --- Decimal arithmetic ---
    {.family = "ABCD", .mask = 0xF1F0, .match = 0xC100, .may_differ = field::flag_v,
     .reason = "ABCD and SBCD leave the overflow flag as it was"},
    {.family = "SBCD", .mask = 0xF1F0, .match = 0x8100, .may_differ = field::flag_v,
     .reason = "ABCD and SBCD leave the overflow flag as it was"},
    {.family = "ABCD", .mask = 0xF1F8, .match = 0xC100, .may_differ = field::dn_high | decimal_result_flags,
     .reason = decimal_steps_reason, .applies = non_decimal_operands},
    {.family = "SBCD", .mask = 0xF1F8, .match = 0x8100, .may_differ = field::dn_high | decimal_result_flags,
     .reason = decimal_steps_reason, .applies = non_decimal_operands},
    {.family = "ABCD", .mask = 0xF1F8, .match = 0xC108, .may_differ = field::memory | decimal_result_flags,
     .reason = decimal_steps_reason, .applies = non_decimal_operands},
    {.family = "SBCD", .mask = 0xF1F8, .match = 0x8108, .may_differ = field::memory | decimal_result_flags,
     .reason = decimal_steps_reason, .applies = non_decimal_operands},
    {.family = "NBCD", .mask = 0xFFC0, .match = 0x4800, .may_differ = field::flag_v,
     .reason = "NBCD leaves V as it was"},
    {.family = "NBCD", .mask = 0xFFC0, .match = 0x4800, .may_differ = field::flag_n,
     .reason = "NBCD of 0 with X clear writes nothing, clears C and X, sets N and leaves Z and V",
     .applies = nbcd_of_zero_with_x_clear},
    {.family = "NBCD", .mask = 0xFFF8, .match = 0x4800, .may_differ = field::dn_low | field::flag_n | field::flag_z,
     .reason = nbcd_steps_reason, .applies = nbcd_register_non_decimal},
    {.family = "NBCD", .mask = 0xFFC0, .match = 0x4800, .may_differ = field::memory | field::flag_n | field::flag_z,
     .reason = nbcd_steps_reason, .applies = nbcd_memory_non_decimal},

    // --- Multiply and divide: fixed charges per outcome (a unit test checks them) ---
    {.family = "MULU", .mask = 0xF1C0, .match = 0xC0C0, .may_differ = field::cycles,
     .reason = "MULU charges 50 plus the source time, whatever the operand bits"},
    {.family = "MULS", .mask = 0xF1C0, .match = 0xC1C0, .may_differ = field::cycles,
     .reason = "MULS charges 50 plus the source time, whatever the operand bits"},
    {.family = "DIVU", .mask = 0xF1C0, .match = 0x80C0, .may_differ = field::cycles,
     .reason = "DIVU charges a fixed count per outcome plus the source time"},
    {.family = "DIVS", .mask = 0xF1C0, .match = 0x81C0, .may_differ = field::cycles,
     .reason = "DIVS charges a fixed count per outcome plus the source time"},
    {.family = "DIVU", .mask = 0xF1C0, .match = 0x80C0, .may_differ = field::flag_c,
     .reason = "a division that overflows sets V and leaves C as it was", .applies = division_overflows},
    {.family = "DIVS", .mask = 0xF1C0, .match = 0x81C0, .may_differ = field::flag_c,
     .reason = "a division that overflows sets V and leaves C as it was", .applies = division_overflows},
    {.family = "DIVU", .mask = 0xF1C0, .match = 0x80C0, .may_differ = zero_divide_fields,
     .reason = "a zero divisor leaves the flags as they were (also in the stacked SR) and stacks the address "
               "after the instruction's extension words",
     .applies = zero_divide},
    {.family = "DIVS", .mask = 0xF1C0, .match = 0x81C0, .may_differ = zero_divide_fields,
     .reason = "a zero divisor leaves the flags as they were (also in the stacked SR) and stacks the address "
               "after the instruction's extension words",
     .applies = zero_divide},

    // --- Address arithmetic charges ---
    {.family = "ADDA.w", .mask = 0xF1C0, .match = 0xD0C0, .may_differ = field::cycles,
     .reason = "ADDA.W and SUBA.W from memory charge 6 plus the source time", .applies = memory_source},
    {.family = "SUBA.w", .mask = 0xF1C0, .match = 0x90C0, .may_differ = field::cycles,
     .reason = "ADDA.W and SUBA.W from memory charge 6 plus the source time", .applies = memory_source},
    {.family = "ADDA.l", .mask = 0xF1C0, .match = 0xD1C0, .may_differ = field::cycles,
     .reason = "ADDA.L and SUBA.L charge 6 from a register and 14 from an immediate",
     .applies = register_or_immediate_source},
    {.family = "SUBA.l", .mask = 0xF1C0, .match = 0x91C0, .may_differ = field::cycles,
     .reason = "ADDA.L and SUBA.L charge 6 from a register and 14 from an immediate",
     .applies = register_or_immediate_source},

    // --- Register shifts ---
    LONG_REGISTER_SHIFT_ROW("ASL.l") LONG_REGISTER_SHIFT_ROW("ASR.l") LONG_REGISTER_SHIFT_ROW("LSL.l")
    LONG_REGISTER_SHIFT_ROW("LSR.l") LONG_REGISTER_SHIFT_ROW("ROL.l") LONG_REGISTER_SHIFT_ROW("ROR.l")
    LONG_REGISTER_SHIFT_ROW("ROXL.l") LONG_REGISTER_SHIFT_ROW("ROXR.l")
    {.family = "ASR.b", .mask = 0xF1F8, .match = 0xE020, .may_differ = field::flag_c | field::flag_x,
     .reason = "ASR past the operand width sets C and X from the sign",
     .applies = asr_past_the_width_of_a_negative<8>},
    {.family = "ASR.w", .mask = 0xF1F8, .match = 0xE060, .may_differ = field::flag_c | field::flag_x,
     .reason = "ASR past the operand width sets C and X from the sign",
     .applies = asr_past_the_width_of_a_negative<16>},
    {.family = "ASR.l", .mask = 0xF1F8, .match = 0xE0A0, .may_differ = field::flag_c | field::flag_x,
     .reason = "ASR past the operand width sets C and X from the sign",
     .applies = asr_past_the_width_of_a_negative<32>},

    // --- MOVEP, TAS, NEGX ---
    {.family = "MOVEP.w", .mask = 0xF138, .match = 0x0108, .may_differ = field::cycles,
     .reason = "MOVEP.W is charged 24 cycles, 8 above the published 16"},
    {.family = "MOVEP.l", .mask = 0xF138, .match = 0x0108, .may_differ = field::cycles,
     .reason = "MOVEP.L is charged 32 cycles, 8 above the published 24"},
    {.family = "TAS", .mask = 0xFFC0, .match = 0x4AC0, .may_differ = field::memory | field::cycles,
     .reason = "TAS on memory reads its byte and sets the flags but does not write the byte back, and is "
               "charged 4 plus the effective-address time, 6 below the published figure",
     .applies = memory_operand},
    {.family = "NEGX.l", .mask = 0xFFC0, .match = 0x4080, .may_differ = field::flag_c | field::flag_x,
     .reason = "NEGX.L takes C and X from its 32-bit result alone: 0xFFFFFFFF with X set gives 0 with C and "
               "X cleared",
     .applies = negx_l_of_all_ones_with_x_set},

    // --- Traps and CHK ---
    {.family = "TRAP", .mask = 0xFFF0, .match = 0x4E40, .may_differ = field::cycles,
     .reason = "TRAP charges its own 4 cycles after the 34 of the exception entry"},
    {.family = "TRAPV", .mask = 0xFFFF, .match = 0x4E76, .may_differ = field::cycles,
     .reason = "TRAPV with V set charges its own 4 cycles after the 34 of the exception entry",
     .applies = overflow_set},
    {.family = "CHK", .mask = 0xF1C0, .match = 0x4180, .may_differ = field::cycles,
     .reason = "a failing CHK charges its own 10 plus the operand time after the 40 of the exception entry",
     .applies = takes_vector_6},
    {.family = "CHK", .mask = 0xF1C0, .match = 0x4180,
     .may_differ = field::flag_c | field::flag_v | field::flag_z | field::frame,
     .reason = "CHK changes N only, and only when it traps; C, V and Z keep their values, also in the stacked SR",
     .applies = changes_cvz},

    // --- Bit operations, MOVEM, ADDQ and SUBQ charges ---
    {.family = "BCHG", .mask = 0xF0F8, .match = 0x0040, .may_differ = field::cycles,
     .reason = "BCHG on a data register charges the time of bits 16-31 whatever the bit number",
     .applies = low_bit_number},
    {.family = "BCLR", .mask = 0xF0F8, .match = 0x0080, .may_differ = field::cycles,
     .reason = "BCLR on a data register charges the time of bits 16-31 whatever the bit number",
     .applies = low_bit_number},
    {.family = "BSET", .mask = 0xF0F8, .match = 0x00C0, .may_differ = field::cycles,
     .reason = "BSET on a data register charges the time of bits 16-31 whatever the bit number",
     .applies = low_bit_number},
    {.family = "BTST", .mask = 0xF1FF, .match = 0x013C, .may_differ = field::cycles,
     .reason = "BTST Dn,#imm charges 4 plus the 4 of a byte immediate operand"},
    {.family = "MOVEM.w", .mask = 0xFB80, .match = 0x4880, .may_differ = field::cycles,
     .reason = "MOVEM charges one word operand's address time on top of its published time, "
               "except with (An)+ and -(An)",
     .applies = movem_fixed_address},
    {.family = "MOVEM.l", .mask = 0xFB80, .match = 0x4880, .may_differ = field::cycles,
     .reason = "MOVEM charges one long operand's address time on top of its published time, "
               "except with (An)+ and -(An)",
     .applies = movem_fixed_address},
    {.family = "ADD.l", .mask = 0xF1F8, .match = 0x5088, .may_differ = field::cycles,
     .reason = "ADDQ.L to an address register charges 8, as the word form does"},
    {.family = "SUB.l", .mask = 0xF1F8, .match = 0x5188, .may_differ = field::cycles,
     .reason = "SUBQ.L to an address register charges 8, as the word form does"},
};

#undef LONG_REGISTER_SHIFT_ROW

}  // namespace

// The span is a view of the constant table, which lives as long as the program, so callers may
// keep it and nothing is copied.
std::span<const departure> core_departures() { return table; }

}  // namespace vectors
