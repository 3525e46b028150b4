// The arithmetic and logic handlers against simple reference models: decimal arithmetic
// for ABCD and SBCD, a bit-by-bit shifter for the shifts and rotates, the carries of the
// long adds and subtracts at the 2^32 edge, the zero-divide frame, the sticky Z of the
// extended forms, the values bank routines receive, and the census of the forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/memory.h"
#include "cpu/core.h"
#include "cpu/optable.h"
#include "support/flat_ram.h"

namespace {

// One page (0x500000) of the flat RAM is served by routines that record every write.
constexpr u32 recorded_page = 0x50;
// Filled by the byte and word write routines below in the order of the writes; a test that reads
// it has to clear it first.
std::vector<u32> recorded_values;
// Reads are served straight from the flat RAM and leave no record, so the page behaves like
// ordinary memory to the processor.
u32 rec_read_word(u32 a) { return rig::peek_w(a); }
u32 rec_read_byte(u32 a) { return rig::peek_b(a); }
u32 rec_read_long(u32 a) { return rig::peek_l(a); }
void rec_write_word(u32 a, u32 v) {
  // The value is recorded before the cast cuts it: for 0xFF + 1 as a byte the list gets 0x100
  // while memory gets 0x00.
  recorded_values.push_back(v);
  rig::poke_w(a, static_cast<u16>(v));
}
void rec_write_byte(u32 a, u32 v) {
  recorded_values.push_back(v);
  rig::poke_b(a, static_cast<u8>(v));
}
void rec_write_long(u32 a, u32 v) { rig::poke_l(a, v); }
// The members are set by position: long, word and byte reads, then long, word and byte writes. The
// routines of each group share a signature, so swapping two of them would still compile.
memory_bank recording_bank = {rec_read_long, rec_read_word,  rec_read_byte, rec_write_long, rec_write_word,
                              rec_write_byte, nullptr, nullptr, nullptr};

constexpr u32 code = FlatRamProcessor::start_pc;
constexpr u16 sr_x = 0x10, sr_n = 0x08, sr_z = 0x04, sr_v = 0x02, sr_c = 0x01;

class Arith : public FlatRamProcessor {
 protected:
  void SetUp() override {
    FlatRamProcessor::SetUp();
    // Several tests call SetUp again inside their loops to start each case from a fresh processor,
    // so the recording page is mapped here and not once per suite.
    map_bank_into_core(recorded_page, &recording_bank, recorded_page);
  }
  // The register helpers return references into the live context, so a test can both load a
  // register and check it through the same call.
  static u32 &d(unsigned n) { return live_context.regs[reg_d0 + n]; }
  static u32 &a(unsigned n) { return live_context.regs[reg_a0 + n]; }
  static u16 ccr() { return live_context.sr & 0x1F; }
  // This rewrites the whole status register, not just the flags: 0x2700 is supervisor state with
  // trace off and interrupt mask 7, so no maskable interrupt can slip into a measured instruction.
  static void set_ccr(u16 v) { live_context.sr = static_cast<u16>(0x2700 | v); }
  // Runs the instruction words placed at `code` and answers the cycles it took.
  static u32 run(std::initializer_list<u16> words) {
    put_words(code, words);
    live_context.pc = code;
    // The budget of 1 is used up by the first instruction, so the answer is that instruction's
    // full time; words placed after it are not executed.
    return cycles_of(1);
  }
};

// --- Decimal arithmetic ---

u32 bcd(unsigned n) { return ((n / 10) << 4) | (n % 10); }

// Both operations run over all 100 by 100 digit pairs with X clear and set. The pattern in the
// upper 24 bits of D0 shows that only the low byte is written.
TEST_F(Arith, AbcdAndSbcdFollowDecimalArithmeticOverAllDigitPairs) {
  for (unsigned x = 0; x < 2; x++) {
    for (unsigned p = 0; p < 100; p++) {
      for (unsigned q = 0; q < 100; q++) {
        // ABCD D1,D0 (0xC101): D0 = D0 + D1 + X.
        d(0) = 0xABCDEF00 | bcd(p);
        // ABCD only reads D1, so the value loaded here also serves as the source of the SBCD
        // further down.
        d(1) = bcd(q);
        // V is set before ABCD and clear before SBCD, so together the two halves show that it is
        // kept in either state.
        set_ccr(static_cast<u16>((x ? sr_x : 0) | sr_v));
        EXPECT_EQ(run({0xC101}), 6u);
        // The largest case is 99 + 99 + 1 = 199, which leaves 99 with a carry, so a single carry
        // bit is enough.
        const unsigned sum = p + q + x;
        ASSERT_EQ(d(0), 0xABCDEF00 | bcd(sum % 100)) << p << "+" << q << "+" << x;
        ASSERT_EQ((ccr() & sr_c) != 0, sum >= 100) << p << "+" << q << "+" << x;
        ASSERT_EQ((ccr() & sr_x) != 0, sum >= 100);
        ASSERT_NE(ccr() & sr_v, 0) << "V is left as it was";

        // SBCD D1,D0 (0x8101): D0 = D0 - D1 - X.
        d(0) = 0x12345600 | bcd(p);
        set_ccr(x ? sr_x : 0);
        EXPECT_EQ(run({0x8101}), 6u);
        const int diff = static_cast<int>(p) - static_cast<int>(q) - static_cast<int>(x);
        // Adding 100 keeps the remainder nonnegative: 0 - 99 - 1 = -100 becomes 0, with the borrow
        // still set because the plain difference is below zero.
        ASSERT_EQ(d(0), 0x12345600 | bcd(static_cast<unsigned>((diff + 100) % 100))) << p << "-" << q << "-" << x;
        ASSERT_EQ((ccr() & sr_c) != 0, diff < 0) << p << "-" << q << "-" << x;
        ASSERT_EQ((ccr() & sr_x) != 0, diff < 0);
        ASSERT_EQ(ccr() & sr_v, 0);
      }
    }
  }
}

TEST_F(Arith, DecimalFormsOnOperandsThatAreNotDecimal) {
  struct decimal_case {
    u16 opcode;
    u8 dst, src;
    bool x;
    u8 result;
    bool carry;
  };
  // In the first row the low digit A is above 9 and gains 6, giving 0x10. The last two rows are
  // the decimal extremes: 99 + 99 + 1 leaves 99 with a carry, and 0 - 0 - 1 leaves 99 with a
  // borrow.
  const decimal_case cases[] = {
      {0xC101, 0x0A, 0x00, false, 0x10, false},  // ABCD 0x0A + 0: corrected to 0x10
      {0x8101, 0xA0, 0x00, false, 0x40, true},   // SBCD 0xA0 - 0: counts as a borrow
      {0xC101, 0x99, 0x99, true, 0x99, true},
      {0x8101, 0x00, 0x00, true, 0x99, true},
  };
  for (const auto &k : cases) {
    d(0) = k.dst;
    d(1) = k.src;
    set_ccr(k.x ? sr_x : 0);
    run({k.opcode});
    EXPECT_EQ(d(0), k.result) << std::hex << k.opcode << " " << int(k.dst) << " " << int(k.src);
    EXPECT_EQ((ccr() & sr_c) != 0, k.carry);
  }
}

// --- Shifts and rotates against a bit-by-bit reference ---

enum class shift_op { asl, asr, lsl, lsr, rol, ror, roxl, roxr };

// The value is already cut to the operand size, and the flags are laid out as in the low five bits
// of the status register, so both compare directly with the processor's.
struct shift_result {
  u32 value;
  u16 ccr;
};

// One position at a time, as the operation is defined.
shift_result reference_shift(shift_op op, unsigned bits, u32 v, unsigned n, bool x) {
  // Shifting a 32-bit value by 32 is undefined in C++, so the long mask is written out instead of
  // computed.
  const u32 mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  const u32 msb = 1u << (bits - 1);
  v &= mask;
  bool c = false, overflow = false;
  const bool rox = op == shift_op::roxl || op == shift_op::roxr;
  // With a count of 0 the rotates through X copy X into C, while the other operations leave C
  // clear; the loop does not run, so this has to be settled beforehand.
  if (n == 0 && rox) c = x;
  for (unsigned i = 0; i < n; i++) {
    const bool top = (v & msb) != 0, low = (v & 1) != 0;
    switch (op) {
      case shift_op::asl:
      case shift_op::lsl:
        c = top;
        v = (v << 1) & mask;
        // Overflow is sticky: it is set if the sign changes at any step, even if it changes back.
        // The byte 0x40 shifted by 2 goes 0x40, 0x80, 0x00 and sets V, although the first and last
        // signs agree.
        if (op == shift_op::asl && ((v & msb) != 0) != top) overflow = true;
        x = c;
        break;
      case shift_op::asr:
        c = low;
        // The old top bit is put back after the shift, so a negative operand fills with ones and
        // ends as all ones for large counts.
        v = (v >> 1) | (v & msb);
        x = c;
        break;
      case shift_op::lsr:
        c = low;
        v >>= 1;
        x = c;
        break;
      case shift_op::rol:
        c = top;
        v = ((v << 1) & mask) | (top ? 1 : 0);
        break;
      case shift_op::ror:
        c = low;
        v = (v >> 1) | (low ? msb : 0);
        break;
      case shift_op::roxl:
        c = top;
        // The old X enters at the bottom before the bit that left at the top becomes the new X;
        // updating X first would turn this into a plain rotate.
        v = ((v << 1) & mask) | (x ? 1 : 0);
        x = c;
        break;
      case shift_op::roxr:
        c = low;
        v = (v >> 1) | (x ? msb : 0);
        x = c;
        break;
    }
  }
  // Operations that never assign x, and any operation with a count of 0, hand the incoming X back
  // here unchanged.
  u16 ccr = 0;
  if (x) ccr |= sr_x;
  if (v & msb) ccr |= sr_n;
  if (v == 0) ccr |= sr_z;
  if (overflow) ccr |= sr_v;
  if (c) ccr |= sr_c;
  return {v, ccr};
}

struct shift_kind {
  shift_op op;
  const char *name;
  u16 fields;  // direction (bit 8) and type (bits 4-3) of the register form
  // False for ROL and ROR, whose result must keep the X that was set before the instruction; the
  // tests build the expected flags from this.
  bool writes_x;
};
const shift_kind shift_kinds[] = {
    {shift_op::asr, "asr", 0x000, true},   {shift_op::asl, "asl", 0x100, true},
    {shift_op::lsr, "lsr", 0x008, true},   {shift_op::lsl, "lsl", 0x108, true},
    {shift_op::roxr, "roxr", 0x010, true}, {shift_op::roxl, "roxl", 0x110, true},
    {shift_op::ror, "ror", 0x018, false},  {shift_op::rol, "rol", 0x118, false},
};

const u32 shift_operands[] = {0x00000000, 0x00000001, 0x80000000, 0x80808081, 0xFFFFFFFF,
                              0x40004040, 0xC000C0C0, 0x12345678, 0x7FFF7F7F, 0xA5A5A5A5};

// Counts run from 0 to 63, beyond every operand size, so shifting everything out and rotating
// several times around are both compared with the reference.
TEST_F(Arith, RegisterShiftsMatchTheBitByBitReference) {
  const unsigned sizes[] = {8, 16, 32};
  for (const auto &k : shift_kinds) {
    for (unsigned si = 0; si < 3; si++) {
      const unsigned bits = sizes[si];
      const u32 mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
      for (unsigned n = 0; n < 64; n++) {
        for (u32 operand : shift_operands) {
          for (unsigned x = 0; x < 2; x++) {
            // Count in D3 (with bits above 5 that must be ignored), operand in D5.
            const u16 by_register = static_cast<u16>(0xE000 | (3 << 9) | k.fields | (si << 6) | 0x20 | 5);
            // Only the low six bits of D3 count, so 0xFFFFFFC0 with n added must act exactly like
            // n.
            d(3) = 0xFFFFFFC0u | n;
            d(5) = operand;
            // V and C start out set, so an operation that should clear them but leaves them alone
            // is caught, above all at a count of 0.
            set_ccr(static_cast<u16>(x ? sr_x | sr_v | sr_c : sr_v | sr_c));
            const u32 cycles = run({by_register});
            const shift_result want = reference_shift(k.op, bits, operand, n, x != 0);
            const u16 want_ccr = static_cast<u16>(k.writes_x ? want.ccr : ((want.ccr & ~sr_x) | (x ? sr_x : 0)));
            // Byte and word forms must leave the rest of D5 as it was, so the expected value joins
            // the untouched upper bits of the operand with the cut result.
            ASSERT_EQ(d(5), (operand & ~mask) | want.value)
                << k.name << bits << " by " << n << " of " << std::hex << operand;
            ASSERT_EQ(ccr(), want_ccr) << k.name << bits << " by " << n << " of " << std::hex << operand << " x " << x;
            // The time grows by 2 for each position and is the same for byte, word and long here;
            // the count in the opcode, below, costs 2 more for long operands.
            ASSERT_EQ(cycles, 6 + 2 * n) << k.name << bits << " by " << n;

            if (n >= 1 && n <= 8) {
              // The three-bit count field holds 1 to 7 as they stand and 8 as 0, which is what the
              // mask produces.
              const u16 quick = static_cast<u16>(0xE000 | ((n & 7) << 9) | k.fields | (si << 6) | 5);
              d(5) = operand;
              set_ccr(x ? sr_x : 0);
              const u32 quick_cycles = run({quick});
              ASSERT_EQ(d(5), (operand & ~mask) | want.value) << k.name << bits << " #" << n;
              ASSERT_EQ(ccr(), want_ccr) << k.name << bits << " #" << n << " of " << std::hex << operand;
              ASSERT_EQ(quick_cycles, (bits == 32 ? 8 : 6) + 2 * n);
            }
          }
        }
      }
    }
  }
}

TEST_F(Arith, MemoryShiftsMatchTheReferenceByOnePosition) {
  // Memory forms: 1110 0tt d 11 mmm rrr; (A2) costs 12, -(A2) 14, (xxx).L 20.
  for (const auto &k : shift_kinds) {
    // Memory forms keep the type in bits 10-9 instead of 4-3, hence the shift by 6, while the
    // direction stays in bit 8. For ROL, 0x118 becomes 0x700, and the (A2) opcode is then 0xE7D2.
    const u16 fields = static_cast<u16>(((k.fields & 0x18) << 6) | (k.fields & 0x100));
    for (u32 operand : shift_operands) {
      for (unsigned x = 0; x < 2; x++) {
        const u16 w = static_cast<u16>(operand);
        const shift_result want = reference_shift(k.op, 16, w, 1, x != 0);
        const u16 want_ccr = static_cast<u16>(k.writes_x ? want.ccr : ((want.ccr & ~sr_x) | (x ? sr_x : 0)));

        a(2) = 0x2000;
        rig::poke_w(0x2000, w);
        set_ccr(x ? sr_x : 0);
        EXPECT_EQ(run({static_cast<u16>(0xE0D2 | fields)}), 12u);
        EXPECT_EQ(rig::peek_w(0x2000), want.value) << k.name << " " << std::hex << w;
        EXPECT_EQ(ccr(), want_ccr) << k.name << " " << std::hex << w;

        // The address register starts one word above the operand, since the predecrement form
        // steps down by 2 before it reads.
        a(2) = 0x3002;
        rig::poke_w(0x3000, w);
        set_ccr(x ? sr_x : 0);
        EXPECT_EQ(run({static_cast<u16>(0xE0E2 | fields)}), 14u);
        EXPECT_EQ(a(2), 0x3000u);
        EXPECT_EQ(rig::peek_w(0x3000), want.value);

        rig::poke_w(0x123456, w);
        set_ccr(x ? sr_x : 0);
        // The address in the instruction is 0xFF123456, yet the operand lies at 0x123456: only the
        // low 24 bits reach memory.
        EXPECT_EQ(run({static_cast<u16>(0xE0F9 | fields), 0xFF12, 0x3456}), 20u);
        EXPECT_EQ(rig::peek_w(0x123456), want.value);
      }
    }
  }
}

TEST_F(Arith, ShiftCountRegisterIsReadBeforeTheResultIsWritten) {
  // D0 holds both the count and the operand, and the charge follows the original count: 6 + 2 * 4
  // = 14.
  d(0) = 4;  // LSL.L D0,D0 (0xE1A8): 4 << 4
  EXPECT_EQ(run({0xE1A8}), 14u);
  EXPECT_EQ(d(0), 0x40u);
}

// --- Long carries at the 2^32 edge ---

TEST_F(Arith, LongAddSubtractCarriesAtTheEdge) {
  struct long_case {
    const char *what;
    u16 opcode;  // source D1, destination D0
    u32 dst, src;
    bool x_in;
    u32 result;
    u16 ccr_mask, ccr;  // flags compared, and their values
  };
  // The extended forms are compared without Z, because they can only clear it and its value
  // therefore depends on what was set before; the sticky Z has its own test.
  const u16 cvxn = sr_c | sr_v | sr_x | sr_n;
  const u16 all = cvxn | sr_z;
  // The rows with X are the delicate ones. For max + max + 1 the result equals both operands, so a
  // carry found by asking whether the sum is smaller than an operand would be missed. For 0 - max
  // - 1 the result is 0, and yet there is a borrow.
  const long_case cases[] = {
      {"ADD.L max+1", 0xD081, 0xFFFFFFFF, 1, false, 0, all, sr_c | sr_x | sr_z},
      {"ADD.L max+0", 0xD081, 0xFFFFFFFF, 0, false, 0xFFFFFFFF, all, sr_n},
      {"ADD.L 2^31+2^31", 0xD081, 0x80000000, 0x80000000, false, 0, all, sr_c | sr_x | sr_v | sr_z},
      {"ADD.L 7FFFFFFF+1", 0xD081, 0x7FFFFFFF, 1, false, 0x80000000, all, sr_n | sr_v},
      {"ADD.L max+max", 0xD081, 0xFFFFFFFF, 0xFFFFFFFF, false, 0xFFFFFFFE, all, sr_c | sr_x | sr_n},
      {"SUB.L 0-1", 0x9081, 0, 1, false, 0xFFFFFFFF, all, sr_c | sr_x | sr_n},
      {"SUB.L 1-1", 0x9081, 1, 1, false, 0, all, sr_z},
      {"SUB.L 0-max", 0x9081, 0, 0xFFFFFFFF, false, 1, all, sr_c | sr_x},
      {"SUB.L max-max", 0x9081, 0xFFFFFFFF, 0xFFFFFFFF, false, 0, all, sr_z},
      {"SUB.L 2^31-1", 0x9081, 0x80000000, 1, false, 0x7FFFFFFF, all, sr_v},
      {"ADDX.L max+0+X", 0xD181, 0xFFFFFFFF, 0, true, 0, cvxn, sr_c | sr_x},
      {"ADDX.L max+max+X", 0xD181, 0xFFFFFFFF, 0xFFFFFFFF, true, 0xFFFFFFFF, cvxn, sr_c | sr_x | sr_n},
      {"ADDX.L FFFF0000+FFFF+X", 0xD181, 0xFFFF0000, 0x0000FFFF, true, 0, cvxn, sr_c | sr_x},
      {"ADDX.L FFFFFFFE+0+X", 0xD181, 0xFFFFFFFE, 0, true, 0xFFFFFFFF, cvxn, sr_n},
      {"SUBX.L 0-0-X", 0x9181, 0, 0, true, 0xFFFFFFFF, cvxn, sr_c | sr_x | sr_n},
      {"SUBX.L 1-0-X", 0x9181, 1, 0, true, 0, cvxn, 0},
      {"SUBX.L 0-max-X", 0x9181, 0, 0xFFFFFFFF, true, 0, cvxn, sr_c | sr_x},
      {"SUBX.L max-max-X", 0x9181, 0xFFFFFFFF, 0xFFFFFFFF, true, 0xFFFFFFFF, cvxn, sr_c | sr_x | sr_n},
      {"SUBX.L 2^31-0-X", 0x9181, 0x80000000, 0, true, 0x7FFFFFFF, cvxn, sr_v},
  };
  for (const auto &k : cases) {
    d(0) = k.dst;
    d(1) = k.src;
    set_ccr(k.x_in ? sr_x : 0);
    const u32 cycles = run({k.opcode});
    EXPECT_EQ(d(0), k.result) << k.what;
    EXPECT_EQ(ccr() & k.ccr_mask, k.ccr) << k.what;
    EXPECT_EQ(cycles, 8u) << k.what;
  }
}

// --- Zero divide ---

TEST_F(Arith, ZeroDivideStacksTheAddressAfterTheExtensionWords) {
  struct divide_case {
    const char *what;
    std::initializer_list<u16> words;
    u32 next_pc;
    u32 handler_cycles;
    u32 a0_after;
  };
  // The handler cycles are 10 plus the time of the source form: nothing for a register, 4 for an
  // immediate or (A0)+, 8 for a displacement and 12 for a long address.
  const divide_case cases[] = {
      {"DIVU.W D2,D1", {0x82C2}, code + 2, 10, 0x2000},
      {"DIVS.W D2,D1", {0x83C2}, code + 2, 10, 0x2000},
      {"DIVU.W #0,D1", {0x82FC, 0x0000}, code + 4, 14, 0x2000},
      {"DIVS.W (xxx).L,D1", {0x83F9, 0x0000, 0x2000}, code + 6, 22, 0x2000},
      {"DIVU.W (A0)+,D1", {0x82D8}, code + 2, 14, 0x2002},
      {"DIVS.W (d16,A0),D1", {0x83E8, 0x0000}, code + 4, 18, 0x2000},
  };
  for (const auto &k : cases) {
    SetUp();
    // Zero divide is exception vector 5, and vectors are four bytes each, so the handler's address
    // is placed at 20.
    rig::poke_l(5 * 4, 0x6000);
    a(0) = 0x2000;
    rig::poke_w(0x2000, 0);
    d(1) = 0x12345678;
    d(2) = 0xFFFF0000;  // the low word divides
    set_ccr(sr_n | sr_v | sr_c | sr_x);
    const u32 cycles = run(k.words);
    EXPECT_EQ(cycles, 38 + k.handler_cycles) << k.what;
    EXPECT_EQ(live_context.pc, 0x6000u) << k.what;
    const u32 sp = a(7);
    // The frame is six bytes: the status word at the new stack pointer and the return address two
    // bytes above it.
    EXPECT_EQ(sp, 0x8000u - 6) << k.what;
    EXPECT_EQ(rig::peek_l(sp + 2), k.next_pc) << k.what;
    EXPECT_EQ(rig::peek_w(sp) & 0x1F, sr_n | sr_v | sr_c | sr_x) << k.what;
    EXPECT_EQ(d(1), 0x12345678u) << k.what;
    // The source is fetched before the divisor is found to be zero, so (A0)+ has already moved A0
    // to 0x2002 when the exception is taken.
    EXPECT_EQ(a(0), k.a0_after) << k.what;
    EXPECT_EQ(ccr(), sr_n | sr_v | sr_c | sr_x) << k.what;
  }
}

// --- Multiply and divide charges ---

// MULU, MULS, DIVU and DIVS charge a fixed count per outcome plus the time of the source
// form, whatever the operand bits; every source form meets every outcome here.
TEST_F(Arith, MultiplyAndDivideChargeTheFixedCountOfTheirOutcomeAndSourceForm) {
  struct source_form {
    const char *what;
    u16 ea;     // mode and register bits of the opcode word
    // The addresses follow from A0 = 0x2000, A7 = 0x8000 and D0 = 0. Predecrement forms read two
    // bytes below their register, and PC-relative forms count from the extension word, so a
    // displacement of 0x3E gives code + 2 + 0x3E = code + 0x40.
    u32 at;     // where the source word lies (0: in D2 or the immediate word)
    u32 cost;   // the source form's time
    std::vector<u16> extension;  // the immediate word is added as the source
  };
  const source_form forms[] = {
      {"D2", 0x02, 0, 0, {}},
      {"(A0)", 0x10, 0x2000, 4, {}},
      {"(A0)+", 0x18, 0x2000, 4, {}},
      {"(A7)+", 0x1F, 0x8000, 4, {}},
      {"-(A0)", 0x20, 0x1FFE, 6, {}},
      {"-(A7)", 0x27, 0x7FFE, 6, {}},
      {"(d16,A0)", 0x28, 0x2010, 8, {0x0010}},
      {"(d8,A0,D0)", 0x30, 0x2004, 10, {0x0004}},
      {"(xxx).W", 0x38, 0x3000, 8, {0x3000}},
      {"(xxx).L", 0x39, 0x3000, 12, {0x0000, 0x3000}},
      {"(d16,PC)", 0x3A, 0x2000, 8, {static_cast<u16>(0x2000 - (code + 2))}},
      {"(d8,PC,D0)", 0x3B, code + 0x40, 10, {0x003E}},
      {"#imm", 0x3C, 0, 4, {}},
  };
  struct outcome {
    const char *what;
    u16 opcode;  // destination D1
    u32 dividend;  // D1 before
    u16 source;
    u32 base;    // the charge before the source form's time
    u32 d1;      // D1 after
    bool v;
    bool zero_divide;  // the exception is taken
  };
  // A quotient goes to the low word and the remainder to the high word: 100000 / 7 is 14285
  // remainder 5. In the signed case the remainder takes the dividend's sign, so -5 appears as
  // 0xFFFB above -14285, which is 0xC833. On overflow D1 keeps the dividend.
  const outcome outcomes[] = {
      {"MULU 0xFFFF*0xFFFF", 0xC2C0, 0xFFFF, 0xFFFF, 50, 0xFFFE0001, false, false},
      {"MULU 0*0", 0xC2C0, 0, 0, 50, 0, false, false},
      {"MULS -1*0x7FFF", 0xC3C0, 0xFFFF, 0x7FFF, 50, 0xFFFF8001, false, false},
      {"DIVU 100000/7", 0x82C0, 100000, 7, 90, (5u << 16) | 14285, false, false},
      {"DIVU overflow", 0x82C0, 0x10000, 1, 70, 0x10000, true, false},
      {"DIVU by zero", 0x82C0, 0x12345678, 0, 38 + 10, 0x12345678, false, true},
      {"DIVS -100000/7", 0x83C0, static_cast<u32>(-100000), 7, 108, (0xFFFBu << 16) | 0xC833, false, false},
      {"DIVS overflow", 0x83C0, 0x8000, 1, 80, 0x8000, true, false},
      {"DIVS 0x80000000/-1", 0x83C0, 0x80000000, 0xFFFF, 80, 0x80000000, true, false},
      {"DIVS by zero", 0x83C0, 0x12345678, 0, 38 + 10, 0x12345678, false, true},
  };
  for (const source_form &f : forms) {
    for (const outcome &o : outcomes) {
      // The postincrement and predecrement forms move A0 or A7, and a zero divide also pushes a
      // frame, so each combination needs fresh registers.
      SetUp();
      rig::poke_l(5 * 4, 0x6000);
      a(0) = 0x2000;
      d(0) = 0;
      d(1) = o.dividend;
      // The upper word is filled with a pattern to show that only the low word of D2 takes part.
      d(2) = 0xABCD0000 | o.source;
      if (f.at) rig::poke_w(f.at, o.source);
      std::vector<u16> words = {static_cast<u16>(o.opcode | f.ea)};
      words.insert(words.end(), f.extension.begin(), f.extension.end());
      if (f.ea == 0x3C) words.push_back(o.source);
      put_words(code, words);
      live_context.pc = code;
      const std::string what = std::string(o.what) + ", " + f.what;
      EXPECT_EQ(cycles_of(1), o.base + f.cost) << what;
      EXPECT_EQ(d(1), o.d1) << what;
      EXPECT_EQ((ccr() & sr_v) != 0, o.v) << what;
      // Without an exception the PC ends just after the last word, so this also checks that each
      // source form consumes its extension words.
      EXPECT_EQ(live_context.pc, o.zero_divide ? 0x6000u : code + 2 * words.size()) << what;
    }
  }
}

// --- Signed division at the edges of the quotient's range ---

TEST_F(Arith, DivsQuotientOutsideSixteenBitsIsAnOverflow) {
  struct divs_case {
    u32 dividend;
    u16 divisor;
    bool overflow;
    u32 result;  // D1 afterwards
    u16 ccr;     // from Z, C and X set before
    u32 cycles;
  };
  // An overflow keeps these flags and adds V, while a completed division works out Z and C anew
  // and keeps only X, so the expected flags tell the two outcomes apart.
  constexpr u16 before = sr_z | sr_c | sr_x;
  // The signed range is lopsided: -32768 / -1 = +32768 is one too large, while 32768 / -1 = -32768
  // just fits and is stored as 0x8000 with a remainder of 0.
  const divs_case cases[] = {
      {0x80000000, 0xFFFF, true, 0x80000000, before | sr_v, 80},  // +2^31 does not fit either
      {0x7FFF8000, 0xFFFF, true, 0x7FFF8000, before | sr_v, 80},
      {0xFFFF8000, 0xFFFF, true, 0xFFFF8000, before | sr_v, 80},  // +32768
      {0x80000000, 0x0001, true, 0x80000000, before | sr_v, 80},
      {0x00008000, 0x0001, true, 0x00008000, before | sr_v, 80},
      {0xFFFF8000, 0x0001, false, 0x00008000, sr_x | sr_n, 108},  // -32768 fits
      {0x00007FFF, 0x0001, false, 0x00007FFF, sr_x, 108},
      {0x00008000, 0xFFFF, false, 0x00008000, sr_x | sr_n, 108},  // -32768 again
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.dividend << " / " << k.divisor);
    d(1) = k.dividend;
    d(2) = 0xABCD0000u | k.divisor;
    set_ccr(before);
    EXPECT_EQ(run({0x83C2}), k.cycles);  // DIVS.W D2,D1
    EXPECT_EQ(d(1), k.result);
    EXPECT_EQ(ccr(), k.ccr);
  }
}

// --- Sticky Z of the extended forms ---

TEST_F(Arith, ExtendedFormsOnlyEverClearZ) {
  struct sticky_case {
    const char *what;
    u16 opcode;  // source D1, destination D0, X clear
    u32 dst, src;
    bool zero_result;
  };
  // Zero is judged on the result cut to its size: the word sum 0xFFFF + 1 and the decimal sum 99 +
  // 01 both count as zero although they carry.
  const sticky_case cases[] = {
      {"ADDX.B 0+0", 0xD101, 0x00, 0x00, true},        {"ADDX.B 1+0", 0xD101, 0x01, 0x00, false},
      {"ADDX.W FFFF+1", 0xD141, 0xFFFF, 0x0001, true}, {"ADDX.L 0+0", 0xD181, 0, 0, true},
      {"SUBX.B 5-5", 0x9101, 0x05, 0x05, true},        {"SUBX.W 8000-8000", 0x9141, 0x8000, 0x8000, true},
      {"SUBX.L 7-6", 0x9181, 7, 6, false},             {"ABCD 99+01", 0xC101, 0x99, 0x01, true},
      {"ABCD 12+01", 0xC101, 0x12, 0x01, false},       {"SBCD 42-42", 0x8101, 0x42, 0x42, true},
      {"SBCD 43-42", 0x8101, 0x43, 0x42, false},
  };
  for (const auto &k : cases) {
    for (int z_before = 0; z_before < 2; z_before++) {
      d(0) = k.dst;
      d(1) = k.src;
      set_ccr(z_before ? sr_z : 0);
      run({k.opcode});
      EXPECT_EQ((ccr() & sr_z) != 0, k.zero_result && z_before == 1) << k.what << ", Z before " << z_before;
    }
  }
  // A two-long chain: Z stays set only when both halves are 0.
  d(0) = 0;
  d(1) = 0;
  d(2) = 1;
  d(3) = 0;
  // A chain has to begin with Z set, since the extended forms cannot set it themselves.
  set_ccr(sr_z);
  run({0xD181});  // ADDX.L D1,D0: 0, Z kept
  EXPECT_NE(ccr() & sr_z, 0);
  run({0xD583});  // ADDX.L D3,D2: 1, Z cleared
  EXPECT_EQ(ccr() & sr_z, 0);
}

// --- What bank routines receive ---

TEST_F(Arith, BankRoutinesReceiveTheResultUncut) {
  struct write_case {
    const char *what;
    u16 opcode;  // source D0 or -(A1), destination (A0) or -(A0)
    u8 memory, other;
    bool x;
    u32 received;
  };
  // Plain byte results arrive with their carry or borrow still attached: 0xFF + 2 + 1 is received
  // as 0x102, and 0 - 1 as 0xFFFFFFFF. Decimal operands give a clean byte instead, 0x00 for 99 +
  // 01.
  const write_case cases[] = {
      {"ADD.B D0,(A0)", 0xD110, 0xFF, 0x01, false, 0x100},
      {"SUB.B D0,(A0)", 0x9110, 0x00, 0x01, false, 0xFFFFFFFF},
      {"ADDX.B -(A1),-(A0)", 0xD109, 0xFF, 0x02, true, 0x102},
      {"SUBX.B -(A1),-(A0)", 0x9109, 0x00, 0x00, true, 0xFFFFFFFF},
      {"ABCD -(A1),-(A0)", 0xC109, 0x99, 0x01, false, 0x00},
      {"ABCD -(A1),-(A0) F0+F0", 0xC109, 0xF0, 0xF0, false, 0x140},
      {"SBCD -(A1),-(A0)", 0x8109, 0x00, 0x01, false, 0x99},
      {"SBCD -(A1),-(A0) 00-F0", 0x8109, 0x00, 0xF0, false, 0xFFFFFFB0},
  };
  const u32 base = recorded_page << 16;
  for (const auto &k : cases) {
    recorded_values.clear();
    d(0) = k.other;
    // The predecrement forms step down by one to 0x100 and 0x200, while the (A0) forms use 0x101
    // as it stands, which is why the operand bytes are placed differently below.
    a(0) = base + 0x101;
    a(1) = base + 0x201;
    // Among these opcodes bit 3 is set just for the memory-to-memory forms, so it decides whether
    // the second operand comes from memory or from D0.
    if (k.opcode & 8) {
      rig::poke_b(base + 0x100, k.memory);
      rig::poke_b(base + 0x200, k.other);
    } else {
      rig::poke_b(base + 0x101, k.memory);
    }
    set_ccr(k.x ? sr_x : 0);
    run({k.opcode});
    // One record proves that the instruction writes its destination once, and it has to be
    // asserted first because the next check reads element 0.
    ASSERT_EQ(recorded_values.size(), 1u) << k.what;
    // ABCD and SBCD hand over their decimal intermediate; its low byte is the datum.
    EXPECT_EQ(recorded_values[0], k.received) << k.what;
  }
}

// --- Census and the halting forms ---

TEST_F(Arith, LinesEightToEHoldTheirFormsAndWords) {
  struct line_count {
    u32 line;
    u32 handlers, words;
  };
  // A line is the top four bits of the opcode, so each covers 4096 words; those not counted here
  // go to op_illegal.
  const line_count lines[] = {{0x8, 97, 3256}, {0x9, 112, 3832}, {0xB, 112, 3832},
                              {0xC, 100, 3448}, {0xD, 112, 3832}, {0xE, 120, 3408}};
  for (const auto &k : lines) {
    std::vector<opcode_handler> seen;
    u32 words = 0;
    for (u32 w = k.line << 12; w < ((k.line + 1) << 12); w++) {
      if (std::string(cpu::handler_name(w)) == "op_illegal") continue;
      words++;
      // Handlers are told apart by their address, so a handler serving many register numbers is
      // counted once however many words lead to it.
      if (std::find(seen.begin(), seen.end(), opcode_table[w]) == seen.end()) seen.push_back(opcode_table[w]);
    }
    EXPECT_EQ(seen.size(), k.handlers) << std::hex << k.line;
    EXPECT_EQ(words, k.words) << std::hex << k.line;
  }
  struct named_word {
    u16 word;
    const char *name;
  };
  // In two-operand names the source comes first: 0xB34F reads (A7)+ and then (A1)+, so postinc7
  // precedes postinc, and 0xBF48 is the reverse. Byte adds, subtracts and compares from an address
  // register have handlers of their own and are not op_illegal.
  const named_word names[] = {
      {0xD008, "op_add_b_an_dn"},        {0x9008, "op_sub_b_an_dn"},
      {0xB008, "op_cmp_b_an_dn"},        {0x8008, "op_illegal"},
      {0xC008, "op_illegal"},            {0xC140, "op_exg_l_dn_dn"},
      {0xC148, "op_exg_l_an_an"},        {0xC38A, "op_exg_l_dn_an"},
      {0xC180, "op_illegal"},            {0xD081, "op_add_l_dn_dn"},
      {0xBF0F, "op_cmpm_b_postinc7_postinc7"}, {0xB34F, "op_cmpm_w_postinc7_postinc"},
      {0xBF48, "op_cmpm_w_postinc_postinc7"},  {0xD10F, "op_addx_b_predec7_predec"},
      {0xE300, "op_asl_b_quick_dn"},     {0xE320, "op_asl_b_dn_dn"},
      {0xE2D0, "op_lsr_w_ind"},          {0xE7DF, "op_rol_w_postinc7"},
      {0xC0D0, "op_mulu_w_ind_dn"},      {0x81FC, "op_divs_w_imm_dn"},
      {0x813A, "op_illegal"},            {0xB17C, "op_illegal"},
      {0xE8C0, "op_illegal"},            {0xE0C0, "op_illegal"},
      {0xB3C9, "op_cmpa_l_an_an"},       {0x9EFC, "op_suba_w_imm_an"},
      {0xB540, "op_eor_w_dn_dn"},        {0x8F27, "op_or_b_dn_predec7"},
      {0xC3C8, "op_illegal"},            {0x8348, "op_illegal"},
  };
  for (const auto &k : names) EXPECT_STREQ(cpu::handler_name(k.word), k.name) << std::hex << k.word;
}

TEST_F(Arith, ByteFormsOnAnAddressRegisterHalt) {
  const u16 words[] = {0xD008, 0x9209, 0xB40F};  // ADD.B A0,D0; SUB.B A1,D1; CMP.B A7,D2
  for (u16 w : words) {
    // Each word leaves the processor halted, and a halted core executes nothing more, so the next
    // word needs a fresh start.
    SetUp();
    d(0) = 0x11;
    d(1) = 0x22;
    d(2) = 0x33;
    a(0) = 0x44;
    a(1) = 0x55;
    set_ccr(sr_z | sr_c);
    const u32 cycles = run({w, 0x4E71});
    EXPECT_TRUE(live_context.exec_state & es_halted) << std::hex << w;
    EXPECT_EQ(cycles, 1u + 4u) << "the budget plus 4";
    // The PC has passed the opcode word but not the NOP behind it, which shows that execution
    // stopped at the halting form.
    EXPECT_EQ(live_context.pc, code + 2);
    EXPECT_EQ(d(0), 0x11u);
    EXPECT_EQ(d(1), 0x22u);
    EXPECT_EQ(d(2), 0x33u);
    EXPECT_EQ(ccr(), sr_z | sr_c);
    // The halt lasts beyond the slice: a later call with plenty of budget is refused with -1.
    EXPECT_EQ(core_execute(100), -1);
  }
}

}  // namespace
