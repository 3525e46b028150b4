// The arithmetic and logic handlers of opcode lines 8, 9, B, C, D and E against the
// published single-instruction 68000 cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>

#include "support/vector_expect.h"
#include "vector_checker.h"

namespace {

using namespace vectors;

// --- What the departures look at in a case ---

u32 initial_a7(const processor_state &s) { return (s.sr & 0x2000) ? s.ssp : s.usp; }
// A7 is the one address register with no slot of its own in s.a, since each privilege mode has its
// own stack pointer. Register number 7 therefore goes through initial_a7, which picks ssp or usp
// by the supervisor bit of the initial SR; numbers 0 to 6 index the array.
u32 initial_areg(const processor_state &s, unsigned n) { return n == 7 ? initial_a7(s) : s.a[n]; }

// The byte at an address as the case's initial RAM lists it (absent: the RAM is clear).
u32 initial_byte(const vector_case &c, u32 address) {
  // The 68000 drives 24 address bits, so the upper byte goes before the comparison. This also
  // covers a predecrement that wraps: A0 = 0 gives 0xFFFFFFFF in 32 bits, which is looked up as
  // 0xFFFFFF.
  address &= 0xFFFFFF;
  for (const ram_byte &b : c.initial.ram)
    if (b.address == address) return b.value;
  return 0;
}

// Expects a value of at most 0xFF, as the upper digit is not masked. 0x99 passes; 0x5A fails on
// its low digit and 0xA5 on its high one.
bool is_decimal(u32 byte) { return (byte & 0x0F) <= 9 && (byte >> 4) <= 9; }

// ABCD and SBCD, register or -(Ay),-(Ax) form: at least one operand is not packed decimal.
bool non_decimal_operands(const vector_case &c) {
  const u16 op = c.opcode();
  // Bits 11-9 name the destination and bits 2-0 the source: 0xC300 is ABCD D0,D1, with x = 1 and y
  // = 0.
  const unsigned x = (op >> 9) & 7, y = op & 7;
  u32 s, d;
  // Bit 3 selects the memory form. The registers are taken before execution, so the predecrements
  // have to be replayed here to find the two bytes the instruction reads.
  if (op & 8) {
    u32 ay = initial_areg(c.initial, y);
    u32 ax = initial_areg(c.initial, x);
    // A byte predecrement moves A7 by 2 so that the stack stays even; any other register moves by
    // 1.
    ay -= y == 7 ? 2 : 1;
    // With one register for both operands the second decrement starts from the first one's result:
    // A3 = 0x1000 reads the source at 0xFFF and the destination at 0xFFE. Without this step both
    // would be read from 0xFFF.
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

// The 68000 reports a division overflow with V set.
bool division_overflows(const vector_case &c) {
  // A read of address 20 or 22 is a fetch of the zero-divide vector, number 5, as two words. Such
  // a case is kept out here because V in its final SR would not mean an overflow.
  bool zero_divide = false;
  for (const bus_cycle &b : c.transactions)
    if (b.kind == 'r' && (b.address == 20 || b.address == 22)) zero_divide = true;
  return !zero_divide && (c.final.sr & 2) != 0;
}

// Detected from the bus record instead of the divisor, so no effective address has to be worked
// out. For any one case this and division_overflows cannot both hold, which keeps their two groups
// of departures apart.
bool zero_divide(const vector_case &c) {
  for (const bus_cycle &b : c.transactions)
    if (b.kind == 'r' && (b.address == 20 || b.address == 22)) return true;
  return false;
}

// ASR with the count in a register: a count above the operand width of a negative operand.
template <unsigned Bits>
bool asr_past_the_width_of_a_negative(const vector_case &c) {
  const u16 op = c.opcode();
  // The processor takes a register count modulo 64, so 0x49 in the register shifts by 9.
  const u32 count = c.initial.d[(op >> 9) & 7] & 63;
  const u32 operand = c.initial.d[op & 7];
  // The count must be strictly above the width. For bytes, 0x80 shifted by 9 qualifies; 0x80 by 8
  // does not, nor does 0x7F by 9, whose bit 7 is clear.
  return count > Bits && ((operand >> (Bits - 1)) & 1);
}

bool memory_source(const vector_case &c) {
  const u16 op = c.opcode();
  // Modes 0 and 1 are the data and address registers. Mode 7 with register 4 (0x3C) is the
  // immediate, which is excluded although its mode is above 1; the PC-relative forms 0x3A and 0x3B
  // count as memory.
  return ((op >> 3) & 7) >= 2 && (op & 0x3F) != 0x3C;
}
bool register_or_immediate_source(const vector_case &c) { return !memory_source(c); }

bool defective_record(const vector_case &c) { return c.name == "e502 [ASL.b Q, D2] 1761"; }

// V is left out on purpose: separate rows excuse it for both operand forms, whether or not the
// operands are decimal.
constexpr u32 decimal_result_flags = field::flag_c | field::flag_x | field::flag_n | field::flag_z;
constexpr const char *decimal_steps_reason =
    "on operands that are not packed decimal, ABCD and SBCD give what their decimal steps give";

// may_differ names a fixed register, so each destination needs its own row. With X = 3 the ABCD
// match is 0xC100 | 0x600 = 0xC700 and only D3 is excused; the mask leaves the source bits 2-0
// free and holds bit 3 clear, the register form. The row ends in its own comma.
#define DECIMAL_REGISTER_ROW(FAMILY, LINE, X)                                                      \
  {.family = FAMILY, .mask = 0xFFF8, .match = (LINE) | ((X) << 9),                                 \
   .may_differ = field::d(X) | decimal_result_flags, .reason = decimal_steps_reason,               \
   .applies = non_decimal_operands},
// One row for each of D0 to D7. Uses of this macro stand side by side in the table without commas,
// as each row brings its own.
#define DECIMAL_REGISTER_ROWS(FAMILY, LINE)                                                                  \
  DECIMAL_REGISTER_ROW(FAMILY, LINE, 0) DECIMAL_REGISTER_ROW(FAMILY, LINE, 1) DECIMAL_REGISTER_ROW(FAMILY, LINE, 2) \
  DECIMAL_REGISTER_ROW(FAMILY, LINE, 3) DECIMAL_REGISTER_ROW(FAMILY, LINE, 4) DECIMAL_REGISTER_ROW(FAMILY, LINE, 5) \
  DECIMAL_REGISTER_ROW(FAMILY, LINE, 6) DECIMAL_REGISTER_ROW(FAMILY, LINE, 7)

// The mask keeps the line, the size in bits 7-6 (long) and bit 5, set when the count is in a
// register. Direction and kind of shift stay free, so one pattern serves all eight long families
// and the family name tells them apart. Immediate counts have bit 5 clear and get no excuse from
// this row.
#define LONG_REGISTER_SHIFT_ROW(FAMILY)                                              \
  {.family = FAMILY, .mask = 0xF0E0, .match = 0xE0A0, .may_differ = field::cycles,   \
   .reason = "a long shift or rotate by a count in a register charges 6 plus 2 per position"},

// Where this core's own rules give another result than the 68000.
const departure arith_departures[] = {
    // Decimal arithmetic.
    {.family = "ABCD", .mask = 0xF1F0, .match = 0xC100, .may_differ = field::flag_v,
     .reason = "ABCD and SBCD leave the overflow flag as it was"},
    {.family = "SBCD", .mask = 0xF1F0, .match = 0x8100, .may_differ = field::flag_v,
     .reason = "ABCD and SBCD leave the overflow flag as it was"},
    DECIMAL_REGISTER_ROWS("ABCD", 0xC100) DECIMAL_REGISTER_ROWS("SBCD", 0x8100)
    {.family = "ABCD", .mask = 0xF1F8, .match = 0xC108, .may_differ = field::memory | decimal_result_flags,
     .reason = decimal_steps_reason, .applies = non_decimal_operands},
    {.family = "SBCD", .mask = 0xF1F8, .match = 0x8108, .may_differ = field::memory | decimal_result_flags,
     .reason = decimal_steps_reason, .applies = non_decimal_operands},

    // Multiply and divide: fixed charges per outcome.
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
    {.family = "DIVU", .mask = 0xF1C0, .match = 0x80C0, .may_differ = field::flags | field::memory,
     .reason = "a zero divisor leaves the flags as they were and stacks the address after the "
               "instruction's extension words",
     .applies = zero_divide},
    {.family = "DIVS", .mask = 0xF1C0, .match = 0x81C0, .may_differ = field::flags | field::memory,
     .reason = "a zero divisor leaves the flags as they were and stacks the address after the "
               "instruction's extension words",
     .applies = zero_divide},

    // Address arithmetic charges.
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

    // Register shifts.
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

    // One record of the sample whose final state no byte shift can give: all 32 bits of D2
    // changed, and N and Z both set.
    {.family = "ASL.b", .mask = 0xFFFF, .match = 0xE502, .may_differ = field::d(2) | field::flags,
     .reason = "defective record: its final state does not follow from ASL.B #2,D2", .applies = defective_record},
};

// These names select the vector files to run. A family named in arith_departures has to stand here
// too, or its rows have no effect in this test.
const char *const arith_families[] = {
    "ADD.b",  "ADD.w",  "ADD.l",  "ADDA.w", "ADDA.l", "ADDX.b", "ADDX.w", "ADDX.l", "SUB.b",  "SUB.w",
    "SUB.l",  "SUBA.w", "SUBA.l", "SUBX.b", "SUBX.w", "SUBX.l", "AND.b",  "AND.w",  "AND.l",  "OR.b",
    "OR.w",   "OR.l",   "EOR.b",  "EOR.w",  "EOR.l",  "CMP.b",  "CMP.w",  "CMP.l",  "CMPA.w", "CMPA.l",
    "ABCD",   "SBCD",   "EXG",    "MULU",   "MULS",   "DIVU",   "DIVS",   "ASL.b",  "ASL.w",  "ASL.l",
    "ASR.b",  "ASR.w",  "ASR.l",  "LSL.b",  "LSL.w",  "LSL.l",  "LSR.b",  "LSR.w",  "LSR.l",  "ROL.b",
    "ROL.w",  "ROL.l",  "ROR.b",  "ROR.w",  "ROR.l",  "ROXL.b", "ROXL.w", "ROXL.l", "ROXR.b", "ROXR.w",
    "ROXR.l",
};

// Opcode lines 8, 9, B, C, D and E hold only these handlers (and op_illegal); the family
// files also hold ADDI, ADDQ, ANDI and the like from lines 0 and 5, which are not run here.
bool arith_line(u16 word) {
  // The top four bits are the opcode line: 0xD2C0 gives 0xD and is run, while the ADDQ word 0x5240
  // gives 5 and is left out.
  const unsigned line = word >> 12;
  return line == 0x8 || line == 0x9 || line == 0xB || line == 0xC || line == 0xD || line == 0xE;
}

// Each family is run under the same table and filter, then judged by expect_family_clean. The
// options hold only a view of arith_departures, which is static and so outlives each run.
TEST(VectorsArith, FamiliesMatchThe68000) {
  run_options options;
  options.departures = std::span<const departure>(arith_departures);
  options.include = [](const vector_case &c) { return arith_line(c.opcode()); };
  for (const char *family : arith_families) expect_family_clean(run_family(VORNALI_VECTOR_DIR, family, options));
}

}  // namespace
