// What the single-instruction vectors cannot show for the move, branch, jump, immediate,
// MOVEP, single-operand and NBCD/TAS/EXT/SWAP handlers: the order and the values of the
// bank accesses (seen through a recording bank), RTE's early end of the slice with the rest
// of the budget set aside, the conditional byte branches' even targets and page crossing,
// and which opcode words the handlers hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "cpu/core.h"
#include "cpu/optable.h"
#include "support/flat_ram.h"

namespace {

// The flat RAM holds code and stacks; a second host buffer backs one page, and one page
// (0x200000-0x20FFFF) is served by routines that record every call.
std::vector<u16> other_words(0x8000 + 0x8000);
// SetUp makes this a copy of the flat bank whose host_base points at other_words. It stays
// unmapped until the page-crossing test puts it at page 2, so that one offset can hold different
// code in two buffers.
memory_bank other_bank;

// Page index 0x20 (rec >> 16) is what SetUp maps. Expected addresses are written as rec plus an
// offset, and the offset alone indexes rec_memory.
constexpr u32 rec = 0x200000;  // the recorded page

// One call of a bank routine. The value keeps its full 32 bits so that bits above the operand size
// stay visible: a byte write of 0x80 + 0x80 is logged as 0x100, although only 0x00 reaches memory.
struct access {
  char kind;      // 'r' or 'w'
  unsigned size;  // 1 or 2 bytes
  u32 address;
  u32 value;  // as returned by a read, as handed to a write
  bool operator==(const access &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails. The size
// goes out before std::hex takes effect, so a word write of 0xFFFF to rec + 0x10 prints as "w2
// 200010 ffff".
void PrintTo(const access &x, std::ostream *os) {
  *os << x.kind << x.size << " " << std::hex << x.address << " " << x.value;
}

// The log in call order. Tests compare it as a whole vector, so an extra, missing or swapped
// access fails just as a wrong value does.
std::vector<access> accesses;
// Backing store of the recorded page, high byte first. Tests preset it directly instead of through
// the bank routines, which keeps their own setup out of the log.
u8 rec_memory[0x10000];

u32 rec_read_byte(u32 a) {
  const u32 v = rec_memory[a & 0xFFFF];
  accesses.push_back({'r', 1, a, v});
  return v;
}
// The word is composed high byte first from two array reads but logged as one access of size 2.
// Masking the second index makes a word read at offset 0xFFFF take its low byte from offset 0.
u32 rec_read_word(u32 a) {
  const u32 v = (rec_memory[a & 0xFFFF] << 8) | rec_memory[(a + 1) & 0xFFFF];
  accesses.push_back({'r', 2, a, v});
  return v;
}
// What a write routine sees of the processor while it runs.
struct write_view {
  u32 pc;
  // The raw flag words, copied without reducing them to single bits. The tests mask out the bit
  // that matters, for example 0x100 for carry and 0x80 for negative and overflow.
  u32 nonzero, negative, carry, overflow;
};
std::vector<write_view> write_views;
// When set, each write routine call zeroes the slice counter while the instruction is still
// running. SetUp clears it, so a test must set it after calling SetUp.
bool end_slice_on_write = false;

// Runs before the write is logged or stored, so the snapshot shows the processor as the handler
// left it at the moment of the call. The counter is changed only after the snapshot.
void note_write() {
  write_views.push_back({current_pc(), nonzero_word, negative_word, carry_word, overflow_word});
  if (end_slice_on_write) slice_cycles_left = 0;
}

// The uncut value is logged first and the cast to u8 happens only on storing. Logging after the
// cast would hide whether a handler passes on its carry or sign bits.
void rec_write_byte(u32 a, u32 v) {
  note_write();
  accesses.push_back({'w', 1, a, v});
  rec_memory[a & 0xFFFF] = static_cast<u8>(v);
}
void rec_write_word(u32 a, u32 v) {
  note_write();
  accesses.push_back({'w', 2, a, v});
  rec_memory[a & 0xFFFF] = static_cast<u8>(v >> 8);
  rec_memory[(a + 1) & 0xFFFF] = static_cast<u8>(v);
}
u32 rec_read_long(u32 a) { return (rec_read_word(a) << 16) | rec_read_word(a + 2); }
// A long write becomes two word writes, high word first, so it appears in the log as two entries
// of size 2 and adds two write views. No access of size 4 is ever logged.
void rec_write_long(u32 a, u32 v) {
  rec_write_word(a, v >> 16);
  rec_write_word(a + 2, v & 0xFFFF);
}
// The initialisers are positional: long, word and byte reads, then long, word and byte writes.
// Routines of the same kind share a signature, so swapping two of them would still compile and
// only show up as wrong sizes in the log.
memory_bank recording_bank = {rec_read_long, rec_read_word, rec_read_byte, rec_write_long, rec_write_word,
                              rec_write_byte, nullptr,       nullptr,       nullptr};

// Indexes into live_context.regs, where the address registers follow the eight data registers: A0
// is 8 and A7, the active stack pointer, is 15.
constexpr unsigned d0 = 0, d1 = 1, a0 = 8, a1 = 9, a3 = 11, a6 = 14, a7 = 15;
constexpr u32 code_at = FlatRamProcessor::start_pc;

// Fixture that adds the recorded page and the second buffer to the flat RAM processor.
// Table-driven tests call SetUp again for each row, so it must reset everything a row can change,
// including the logs and the slice switch.
class ControlA : public FlatRamProcessor {
 protected:
  void SetUp() override {
    FlatRamProcessor::SetUp();
    // The copy has to come before host_base is replaced, since it would otherwise overwrite the
    // new pointer with that of the flat buffer.
    other_bank = rig::flat_bank;
    other_bank.host_base = reinterpret_cast<u8 *>(other_words.data());
    std::fill(other_words.begin(), other_words.end(), 0);
    std::memset(rec_memory, 0, sizeof rec_memory);
    accesses.clear();
    write_views.clear();
    end_slice_on_write = false;
    map_bank_into_core(rec >> 16, &recording_bank, rec >> 16);
  }
  // Runs exactly one instruction and returns its cycles.
  static u32 run_one() { return cycles_of(1); }
};

// --- Bank accesses: order, addresses and the values handed to the write routines ---

struct reg_value {
  unsigned index;
  u32 value;
};
struct byte_value {
  u32 address;
  u8 value;
};
// One row of the access-order table. Memory is placed in the recorded page before the run;
// expected is the complete log, so an empty regs_after means only that no register is checked, not
// that none may change.
struct order_case {
  const char *what;
  std::vector<u16> code;
  std::vector<reg_value> regs;
  // Mostly 0x2700, supervisor mode with interrupt mask 7. The NEGX row uses 0x2710 to set X, which
  // makes 0 - 0 - 1 come out as 0xFFFFFFFF.
  u16 sr;
  std::vector<byte_value> memory;  // in the recorded page
  std::vector<access> expected;
  std::vector<reg_value> regs_after;
  u32 cycles;
};

// The expected values follow from the operands. NEG.L of 1 gives 0xFFFFFFFF, seen as two words of
// 0xFFFF. NBCD of 0x45 gives 0x55, the decimal 100 - 45. MOVEP.W of 0x12345678 first hands over
// the register shifted right by 8, 0x123456, and then the whole register, leaving the cut to the
// write routine.
TEST_F(ControlA, BankAccessesComeInTheirOrderWithTheirValues) {
  const order_case cases[] = {
      {"NEG.L (A0): high and low word read, then written high word first",
       {0x4490}, {{a0, rec + 0x10}}, 0x2700, {{rec + 0x13, 1}},
       {{'r', 2, rec + 0x10, 0}, {'r', 2, rec + 0x12, 1}, {'w', 2, rec + 0x10, 0xFFFF}, {'w', 2, rec + 0x12, 0xFFFF}},
       {}, 20},
      {"ADDI.B hands its carry on to the write routine", {0x0610, 0x0080}, {{a0, rec}}, 0x2700, {{rec, 0x80}},
       {{'r', 1, rec, 0x80}, {'w', 1, rec, 0x100}}, {}, 16},
      {"SUBI.W hands its borrow on to the write routine", {0x0450, 0x0001}, {{a0, rec}}, 0x2700, {},
       {{'r', 2, rec, 0}, {'w', 2, rec, 0xFFFFFFFF}}, {}, 16},
      {"NOT.B hands its complement on uncut", {0x4610}, {{a0, rec}}, 0x2700, {{rec, 0x0F}},
       {{'r', 1, rec, 0x0F}, {'w', 1, rec, 0xFFFFFFF0}}, {}, 12},
      {"NEG.W hands its result on uncut", {0x4450}, {{a0, rec}}, 0x2700, {{rec + 1, 1}},
       {{'r', 2, rec, 1}, {'w', 2, rec, 0xFFFFFFFF}}, {}, 12},
      {"NEGX.B with X set hands its result on uncut", {0x4010}, {{a0, rec}}, 0x2710, {},
       {{'r', 1, rec, 0}, {'w', 1, rec, 0xFFFFFFFF}}, {}, 12},
      {"ORI.B stays within the byte", {0x0010, 0x5A0F}, {{a0, rec}}, 0x2700, {{rec, 0xF0}},
       {{'r', 1, rec, 0xF0}, {'w', 1, rec, 0xFF}}, {}, 16},
      {"CLR.L (A0) writes two zero words and reads nothing", {0x4290}, {{a0, rec}}, 0x2700, {{rec, 0x55}},
       {{'w', 2, rec, 0}, {'w', 2, rec + 2, 0}}, {}, 20},
      {"TST.W (A0) reads once and writes nothing", {0x4A50}, {{a0, rec}}, 0x2700, {}, {{'r', 2, rec, 0}}, {}, 8},
      {"TAS (A0) reads the byte and does not write it", {0x4AD0}, {{a0, rec}}, 0x2700, {},
       {{'r', 1, rec, 0}}, {}, 8},
      {"NBCD of 0 with X clear reads and does not write", {0x4810}, {{a0, rec}}, 0x2700, {},
       {{'r', 1, rec, 0}}, {}, 12},
      {"NBCD writes its result after the read", {0x4810}, {{a0, rec}}, 0x2700, {{rec, 0x45}},
       {{'r', 1, rec, 0x45}, {'w', 1, rec, 0x55}}, {}, 12},
      {"CMPI.W to (xxx).L reads once and writes nothing", {0x0C79, 0x0000, 0x0020, 0x0100}, {}, 0x2700, {},
       {{'r', 2, rec + 0x100, 0}}, {}, 20},
      {"ORI.L to -(A1) lowers A1 first, then reads and writes high word first", {0x00A1, 0x0000, 0x0001},
       {{a1, rec + 0x1000}}, 0x2700, {},
       {{'r', 2, rec + 0xFFC, 0}, {'r', 2, rec + 0xFFE, 0}, {'w', 2, rec + 0xFFC, 0}, {'w', 2, rec + 0xFFE, 1}},
       {{a1, rec + 0xFFC}}, 30},
      {"MOVEP.W hands the register shifted but uncut", {0x0188, 0x0001}, {{d0, 0x12345678}, {a0, rec}}, 0x2700, {},
       {{'w', 1, rec + 1, 0x123456}, {'w', 1, rec + 3, 0x12345678}}, {}, 24},
      {"MOVEP.L reads every second byte upwards", {0x0348, 0x0000}, {{a0, rec}}, 0x2700,
       {{rec, 0x11}, {rec + 2, 0x22}, {rec + 4, 0x33}, {rec + 6, 0x44}},
       {{'r', 1, rec, 0x11}, {'r', 1, rec + 2, 0x22}, {'r', 1, rec + 4, 0x33}, {'r', 1, rec + 6, 0x44}},
       {{d1, 0x11223344}}, 32},
      {"TST.B (A7)+ steps A7 by 2", {0x4A1F}, {{a7, rec + 0x100}}, 0x2700, {}, {{'r', 1, rec + 0x100, 0}},
       {{a7, rec + 0x102}}, 8},
      {"NEG.B -(A7) lowers A7 by 2 before the read", {0x4427}, {{a7, rec + 0x100}}, 0x2700, {},
       {{'r', 1, rec + 0xFE, 0}, {'w', 1, rec + 0xFE, 0}}, {{a7, rec + 0xFE}}, 14},
      {"TAS -(A7) lowers A7 by 2", {0x4AE7}, {{a7, rec + 0x100}}, 0x2700, {}, {{'r', 1, rec + 0xFE, 0}},
       {{a7, rec + 0xFE}}, 10},
      {"ANDI.B to (A3)+ steps A3 by 1", {0x021B, 0x00FF}, {{a3, rec + 0x10}}, 0x2700, {},
       {{'r', 1, rec + 0x10, 0}, {'w', 1, rec + 0x10, 0}}, {{a3, rec + 0x11}}, 16},
      {"MOVE.B (A7)+,D0 steps A7 by 2", {0x101F}, {{a7, rec + 0x100}}, 0x2700, {{rec + 0x100, 0x7F}},
       {{'r', 1, rec + 0x100, 0x7F}}, {{a7, rec + 0x102}, {d0, 0x7F}}, 8},
      {"MOVE.L D0,-(A1) writes the high word first, at the lower address", {0x2300},
       {{d0, 0x11223344}, {a1, rec + 0x1000}}, 0x2700, {},
       {{'w', 2, rec + 0xFFC, 0x1122}, {'w', 2, rec + 0xFFE, 0x3344}}, {{a1, rec + 0xFFC}}, 12},
      {"JSR (A0) pushes the return address high word first", {0x4E90}, {{a0, 0x2000}, {a7, rec + 0x100}}, 0x2700,
       {}, {{'w', 2, rec + 0xFC, 0}, {'w', 2, rec + 0xFE, code_at + 2}}, {{a7, rec + 0xFC}}, 16},
      {"BSR.W pushes the address past its displacement", {0x6100, 0x0010}, {{a7, rec + 0x100}}, 0x2700, {},
       {{'w', 2, rec + 0xFC, 0}, {'w', 2, rec + 0xFE, code_at + 4}}, {{a7, rec + 0xFC}}, 18},
      {"LINK A6 pushes A6 high word first", {0x4E56, 0xFFF8}, {{a6, 0x12345678}, {a7, rec + 0x100}}, 0x2700, {},
       {{'w', 2, rec + 0xFC, 0x1234}, {'w', 2, rec + 0xFE, 0x5678}}, {{a6, rec + 0xFC}, {a7, rec + 0xF4}}, 16},
      {"LINK A7 pushes A7 as lowered by the push", {0x4E57, 0x0000}, {{a7, rec + 0x100}}, 0x2700, {},
       {{'w', 2, rec + 0xFC, rec >> 16}, {'w', 2, rec + 0xFE, 0xFC}}, {{a7, rec + 0xFC}}, 16},
      {"UNLK A6 reads the frame high word first", {0x4E5E}, {{a6, rec + 0xFC}}, 0x2700,
       {{rec + 0xFE, 0x30}}, {{'r', 2, rec + 0xFC, 0}, {'r', 2, rec + 0xFE, 0x3000}},
       {{a6, 0x3000}, {a7, rec + 0x100}}, 12},
      {"RTS pops high word first", {0x4E75}, {{a7, rec + 0x100}}, 0x2700, {{rec + 0x102, 0x20}},
       {{'r', 2, rec + 0x100, 0}, {'r', 2, rec + 0x102, 0x2000}}, {{a7, rec + 0x104}}, 16},
  };
  for (const order_case &k : cases) {
    // A fresh start per row: without it the log would still hold the accesses of the rows before,
    // and the registers and recorded memory their leftovers.
    SetUp();
    put_words(code_at, k.code);
    for (const reg_value &r : k.regs) live_context.regs[r.index] = r.value;
    for (const byte_value &b : k.memory) rec_memory[b.address & 0xFFFF] = b.value;
    live_context.sr = k.sr;
    EXPECT_EQ(run_one(), k.cycles) << k.what;
    EXPECT_EQ(accesses, k.expected) << k.what;
    for (const reg_value &r : k.regs_after) EXPECT_EQ(live_context.regs[r.index], r.value) << k.what;
  }
}

// The instruction is four words long: opcode, immediate and two address words. A write routine
// must therefore see the PC at code_at + 8, and already see the flags of the moved value 0x8000:
// negative set, nonzero, carry and overflow clear.
TEST_F(ControlA, AWriteSeesTheFlagsAndThePcPastEveryExtensionWord) {
  put_words(code_at, {0x33FC, 0x8000, 0x0020, 0x0010});  // MOVE.W #0x8000,(0x200010).L
  // 0x1FF covers both tested bits, 0x100 for carry and 0x80 for overflow, so the later checks can
  // only pass if these were cleared before the write.
  carry_word = overflow_word = 0x1FF;
  run_one();
  // Must be an ASSERT: the next lines index element 0, which would be undefined behaviour on an
  // empty vector.
  ASSERT_EQ(write_views.size(), 1u);
  EXPECT_EQ(write_views[0].pc, code_at + 8);
  EXPECT_TRUE(write_views[0].negative & 0x80);
  EXPECT_NE(write_views[0].nonzero, 0u);
  EXPECT_EQ(write_views[0].carry & 0x100, 0u);
  EXPECT_EQ(write_views[0].overflow & 0x80, 0u);
  EXPECT_EQ(accesses, (std::vector<access>{{'w', 2, rec + 0x10, 0x8000}}));
}

struct slice_end_case {
  const char *what;
  std::vector<u16> code;
  // Counts calls of the write routines, not instructions: a long store counts as 2 and MOVEP.L,
  // which writes byte by byte, as 4.
  unsigned writes;
  s32 cost;
};

// A write routine that ends the slice (the counter set to 0) does not stop the instruction:
// its other writes still happen and its charge is taken from the changed counter.
TEST_F(ControlA, AWriteThatEndsTheSliceLeavesTheCounterAtMinusTheCharge) {
  // For MOVE.L D0,(A0) the write drops the counter from 100 to 0, and the charge of 12 then takes
  // it to -12. The slice accounts for 100 - (-12) = 112 cycles, which is the budget plus the cost.
  const slice_end_case cases[] = {
      {"MOVE.L D0,(A0)", {0x2080}, 2, 12},
      {"MOVE.W D0,(A0)", {0x3080}, 1, 8},
      {"CLR.W (A0)", {0x4250}, 1, 12},
      {"NEG.L (A0)", {0x4490}, 2, 20},
      {"ADDI.L #1,(A0)", {0x0690, 0x0000, 0x0001}, 2, 28},
      {"NBCD (A0)", {0x4810}, 1, 12},
      {"MOVEP.L D0,(0,A0)", {0x01C8, 0x0000}, 4, 32},
      {"JSR (A1)", {0x4E91}, 2, 16},
      {"LINK A6,#0", {0x4E56, 0x0000}, 2, 16},
  };
  for (const slice_end_case &k : cases) {
    SetUp();
    put_words(code_at, k.code);
    live_context.regs[d0] = 0x12345678;
    live_context.regs[a0] = rec + 0x100;
    // A1 is the target of the JSR row. A7 points into the recorded page so that the pushes of JSR
    // and LINK pass through the write routines and end the slice too.
    live_context.regs[a1] = 0x3000;
    live_context.regs[a7] = rec + 0x200;
    rec_memory[0x100] = 0x45;  // NBCD writes only a result from a non-zero operand
    end_slice_on_write = true;
    const u32 before = live_context.total_cycles;
    core_execute(100);
    EXPECT_EQ(write_views.size(), k.writes) << k.what;
    // The slice counts its budget and the charge below 0.
    EXPECT_EQ(live_context.total_cycles - before, 100u + static_cast<u32>(k.cost)) << k.what;
  }
}

struct halting_case {
  u16 word;
  // The slice counter when the handler stops. With a budget of 10, a counter of -4 means that 14
  // cycles were charged.
  s32 counter;
};

TEST_F(ControlA, ByteMovesFromAnAddressRegisterHaltTouchingNothing) {
  const halting_case cases[] = {
      {0x1008, -4},   // MOVE.B A0,D0
      {0x1088, -8},   // (A0)
      {0x1EC8, -8},   // (A7)+
      {0x1108, -8},   // -(A0)
      {0x1148, -12},  // (d16,A0)
      {0x1188, -14},  // (d8,A0,Xn)
      {0x11C8, -12},  // (xxx).W
      {0x13C8, -16},  // (xxx).L
  };
  for (const halting_case &k : cases) {
    SetUp();
    // The words after the opcode are bait. Taken as a long address they would give 0x200010, in
    // the recorded page, where a write would be logged; the last word is MOVEQ #1,D0, which would
    // overwrite D0 if execution went on.
    put_words(code_at, {k.word, 0x0020, 0x0010, 0x7001});
    live_context.regs[a0] = rec + 0x10;
    live_context.regs[d0] = 0x11111111;
    // Z is set beforehand. The low byte of A0 is 0x10, so a move that updated the flags would
    // clear Z and change the SR.
    live_context.sr = 0x2704;
    const u32 before = live_context.total_cycles;
    EXPECT_EQ(core_execute(10), 0);
    EXPECT_TRUE(live_context.exec_state & es_halted) << std::hex << k.word;
    EXPECT_EQ(live_context.total_cycles - before, static_cast<u32>(10 - k.counter)) << std::hex << k.word;
    EXPECT_EQ(live_context.pc, code_at + 2) << std::hex << k.word;  // no extension word taken
    EXPECT_EQ(live_context.regs[d0], 0x11111111u);
    EXPECT_EQ(live_context.regs[a0], rec + 0x10);
    EXPECT_EQ(live_context.regs[a7], 0x8000u);
    EXPECT_EQ(live_context.sr, 0x2704);
    EXPECT_TRUE(accesses.empty()) << std::hex << k.word;
    // The halt outlasts the slice: the call that halts returns 0, and a later call on the halted
    // processor returns -1.
    EXPECT_EQ(core_execute(10), -1);
  }
}

// Bytes go to every second address: 0xFFFFFE + 2 wraps to 0x000000 in the 24-bit address space,
// then 0x000002 and 0x000004 follow. The odd addresses 0xFFFFFF and 0x000001 must stay zero.
TEST_F(ControlA, MovepWrapsEachByteAddressAtTheTopOfTheAddressSpace) {
  put_words(code_at, {0x01C8, 0x0000});  // MOVEP.L D0,(0,A0)
  live_context.regs[d0] = 0x11223344;
  live_context.regs[a0] = 0xFFFFFE;
  run_one();
  EXPECT_EQ(rig::peek_b(0xFFFFFE), 0x11u);
  EXPECT_EQ(rig::peek_b(0x000000), 0x22u);
  EXPECT_EQ(rig::peek_b(0x000002), 0x33u);
  EXPECT_EQ(rig::peek_b(0x000004), 0x44u);
  EXPECT_EQ(rig::peek_b(0xFFFFFF), 0u);
  EXPECT_EQ(rig::peek_b(0x000001), 0u);
}

// --- RTE: the whole SR, and the early end of the slice ---

struct rte_case {
  u16 popped_sr;
  // Bit n stands for level n, so 0x08 is level 3 and 0x28 is levels 5 and 3 together. Bit 0 has no
  // level.
  u8 pending;
  bool ends_slice;
};

// RTE costs 20, so 80 of the 100 cycles remain. If it must end the slice, the 80 move from
// slice_cycles_left to cycles_set_aside; otherwise they stay in the counter. Ending is required
// for a set trace bit, for level 7, or when the highest pending level exceeds the new mask.
TEST_F(ControlA, RteEndsTheSliceWithTheRestSetAsideWhenItUnmasksALevelOrSetsTrace) {
  const rte_case cases[] = {
      {0x2200, 0x08, true},   // mask 2, level 3 pending
      {0x2700, 0x80, true},   // level 7 is taken at mask 7
      {0x2700, 0x20, false},  // level 5 stays masked
      {0x2300, 0x08, false},  // level 3 at mask 3
      {0x2000, 0x01, false},  // bit 0 is no level
      {0xA700, 0x00, true},   // trace set
      {0x2400, 0x28, true},   // only the highest level (5) counts: above mask 4
      {0x2500, 0x28, false},  // highest level 5 masked; level 3 below it does not count
  };
  for (const rte_case &k : cases) {
    SetUp();
    // This test calls core_execute_instruction directly, without core_execute around it. It
    // therefore has to split the SR into the flag words, set the fetch PC and fill both cycle
    // counters itself.
    split_sr(0x2700);
    put_words(code_at, {0x4E73});
    rebase_pc(code_at);
    // The frame is six bytes: the SR word at 0x7FFA and the PC long at 0x7FFC. Popping it leaves
    // A7 at 0x8000.
    live_context.regs[a7] = 0x7FFA;
    rig::poke_w(0x7FFA, k.popped_sr);
    rig::poke_l(0x7FFC, 0x3000);
    live_context.pending_levels = k.pending;
    // The extra state bits are set so that the later check for es_running alone proves that RTE
    // clears the address error and both trace bits.
    live_context.exec_state = es_running | es_address_error | es_trace_pending | es_trace_taken;
    slice_cycles_left = 100;
    cycles_set_aside = 0;
    core_execute_instruction();
    EXPECT_EQ(build_sr(), k.popped_sr) << std::hex << k.popped_sr;
    EXPECT_EQ(current_pc(), 0x3000u);
    EXPECT_EQ(live_context.regs[a7], 0x8000u);
    EXPECT_EQ(live_context.exec_state, es_running);
    if (k.ends_slice) {
      EXPECT_EQ(slice_cycles_left, 0) << std::hex << k.popped_sr << " " << int(k.pending);
      EXPECT_EQ(cycles_set_aside, 80) << std::hex << k.popped_sr << " " << int(k.pending);
    } else {
      EXPECT_EQ(slice_cycles_left, 80) << std::hex << k.popped_sr << " " << int(k.pending);
      EXPECT_EQ(cycles_set_aside, 0) << std::hex << k.popped_sr << " " << int(k.pending);
    }
  }
  // The direct calls leave es_running set in the shared context, so the state is put back to 0 by
  // hand.
  live_context.exec_state = 0;
}

// The frame is popped from the supervisor stack before the mode changes, so the inactive pointer
// ends at 0x7FFA + 6 = 0x8000. A7 then becomes the user stack pointer, 0x4000 from the fixture's
// setup.
TEST_F(ControlA, RteToUserModeExchangesTheStackPointers) {
  put_words(code_at, {0x4E73});
  live_context.regs[a7] = 0x7FFA;
  rig::poke_w(0x7FFA, 0x0000);
  rig::poke_l(0x7FFC, 0x3000);
  EXPECT_EQ(run_one(), 20u);
  EXPECT_EQ(live_context.regs[a7], 0x4000u);
  EXPECT_EQ(live_context.regs[reg_inactive_sp], 0x8000u);
  EXPECT_EQ(live_context.sr, 0x0000);
  EXPECT_EQ(live_context.pc, 0x3000u);
}

// Level 3 is pending and the popped SR lowers the mask to 0. RTE ends the slice, the interrupt is
// entered before the MOVEQ at 0x3000 can run, and only 64 of the 200 cycles count as executed.
TEST_F(ControlA, RteThatUnmasksALevelHasTheInterruptTakenAtOnce) {
  put_words(code_at, {0x4E73});
  put_words(0x3000, {0x7001, 0x7002});  // MOVEQ: must not run in this slice
  rig::poke_l(27 * 4, 0x5000);      // level 3 autovector
  live_context.regs[a7] = 0x7FFA;
  rig::poke_w(0x7FFA, 0x2000);
  rig::poke_l(0x7FFC, 0x3000);
  live_context.pending_levels = 0x08;
  const u32 before = live_context.total_cycles;
  core_execute(200);
  // RTE's 20 and the interrupt's 44; the rest of the budget is not run.
  EXPECT_EQ(live_context.total_cycles - before, 64u);
  EXPECT_EQ(live_context.pc, 0x5000u);
  EXPECT_EQ(live_context.regs[d0], 0u);
  // Entering the interrupt raises the mask from the popped 0 to the accepted level, 3. The stacked
  // SR checked below still has mask 0.
  EXPECT_EQ((live_context.sr >> 8) & 7, 3u);
  EXPECT_EQ(rig::peek_l(live_context.regs[a7] + 2), 0x3000u);  // the interrupted PC
  EXPECT_EQ(rig::peek_w(live_context.regs[a7]), 0x2000u);      // the SR RTE installed
}

// In user mode the exception switches to the supervisor stack and pushes six bytes there. The
// stacked PC is the address of the RTE itself, not of the next instruction, and the user stack
// pointer moves unchanged to the inactive slot.
TEST_F(ControlA, RteInUserModeIsAPrivilegeViolationAtItsOwnAddress) {
  put_words(code_at, {0x4E73});
  rig::poke_l(8 * 4, 0x6000);
  live_context.sr = 0x0000;
  live_context.regs[a7] = 0x4000;  // user stack
  live_context.regs[reg_inactive_sp] = 0x8000;
  EXPECT_EQ(run_one(), 38u);
  EXPECT_EQ(live_context.pc, 0x6000u);
  EXPECT_EQ(live_context.regs[a7], 0x8000u - 6);
  EXPECT_EQ(rig::peek_l(0x8000 - 4), code_at);
  EXPECT_EQ(live_context.regs[reg_inactive_sp], 0x4000u);  // nothing popped
}

// --- Byte branches ---

struct byte_branch_case {
  const char *what;
  u16 word;
  u16 sr;
  u32 pc_after;
  // Checked only for rows without an address error; the 0 in the other rows is a filler.
  u32 cycles;
  bool address_error;
};

// With P as the branch address, the target is P + 2 plus the signed displacement. BEQ.B +5 gives
// P+7, which drops to P+6; BNE.B -1 gives P+1, which drops to P; BHI.B -3 gives P-1, which drops
// to P-2. BRA and BSR keep the odd target and fault on it.
TEST_F(ControlA, ConditionalByteBranchesDropBitZeroWhileBraAndBsrRaiseTheAddressError) {
  const byte_branch_case cases[] = {
      {"BEQ.B +5 taken goes to P+6", 0x6705, 0x2704, code_at + 6, 10, false},
      {"BEQ.B +5 not taken", 0x6705, 0x2700, code_at + 2, 8, false},
      {"BNE.B -1 taken loops on itself", 0x66FF, 0x2700, code_at, 10, false},
      {"BHI.B -3 taken goes to P-2", 0x62FD, 0x2700, code_at - 2, 10, false},
      {"BRA.B +5 raises the address error at P+7", 0x6005, 0x2700, 0x6000, 0, true},
      {"BSR.B -1 pushes, then raises the address error at P+1", 0x61FF, 0x2700, 0x6000, 0, true},
  };
  for (const byte_branch_case &k : cases) {
    SetUp();
    // The code starts one word before the branch, with NOPs around it, so that the backward target
    // P-2 also holds a valid instruction.
    put_words(code_at - 2, {0x4E71, k.word, 0x4E71, 0x4E71, 0x4E71});
    rig::poke_l(3 * 4, 0x6000);
    live_context.sr = k.sr;
    const u32 before = live_context.total_cycles;
    core_execute(1);
    EXPECT_EQ(live_context.pc, k.pc_after) << k.what;
    if (k.address_error) {
      EXPECT_TRUE(live_context.exec_state & es_address_error) << k.what;
      const u32 sp = live_context.regs[a7];
      // The displacement must be sign-extended before the addition: 0xFF has to count as -1,
      // giving P+1, not P + 0x101.
      const u32 target = code_at + 2 + static_cast<u32>(static_cast<s8>(k.word & 0xFF));
      EXPECT_EQ(rig::peek_w(sp), 0x0012u) << k.what;
      EXPECT_EQ(rig::peek_l(sp + 2), target) << k.what;  // access address
      EXPECT_EQ(rig::peek_l(sp + 10), target) << k.what;  // stacked PC
      if ((k.word & 0xFF00) == 0x6100) {
        // The address error frame takes 14 bytes, so the return address that BSR pushed before the
        // fault lies directly above it.
        EXPECT_EQ(rig::peek_l(sp + 14), code_at + 2) << k.what;  // BSR's push
      }
    } else {
      EXPECT_FALSE(live_context.exec_state & es_address_error) << k.what;
      EXPECT_EQ(live_context.total_cycles - before, k.cycles) << k.what;
    }
  }
}

TEST_F(ControlA, ByteBranchIntoAnotherPageRunsFromThatPagesMemory) {
  // Page 2 is served by another host buffer than page 1; a branch from the end of page 1
  // must continue in page 2's memory.
  map_bank_into_core(2, &other_bank, 2);
  // The target is 0x1FFFC + 2 + 0x10 = 0x2000E, the first instruction fetched from page 2.
  put_words(0x1FFFC, {0x6610});  // BNE.B +16 -> 0x2000E
  host_word(other_bank.host_base, 0x000E) = 0x7005;  // MOVEQ #5,D0 in page 2
  put_words(0x2000E, {0x7007});  // the flat buffer at the same offset holds MOVEQ #7,D0
  live_context.pc = 0x1FFFC;
  // After the branch 2 of the 12 cycles are left, which is enough to start the MOVEQ. Both run in
  // one slice, so the branch itself has to switch the fetch memory; a new slice cannot do it. D0
  // shows which buffer was used: 5 for page 2's, 7 for the flat one.
  core_execute(12);  // the branch (10) and, in the same slice, the MOVEQ (4)
  EXPECT_EQ(live_context.regs[d0], 5u);
  EXPECT_EQ(live_context.pc, 0x20010u);
}

// --- Which words the handlers hold ---

struct family_count {
  std::vector<std::string> prefixes;  // handler names starting with any of these
  u32 handlers;
  u32 words;
};

// The counts follow from the encoding. Each single-operand or immediate form has 50 data-alterable
// operands: six modes with 8 registers plus two absolute ones. They are spread over 10 handlers
// because (A7)+ and -(A7) have their own. Five operations in three sizes thus give 150 handlers
// and 750 words; MOVEQ has 8 registers times 256 values, 2048 words in a single handler.
TEST_F(ControlA, TheFamiliesHoldTheirHandlersAndOpcodeWords) {
  const family_count families[] = {
      {{"op_move_b_", "op_move_w_"}, 280, 6100},
      {{"op_move_l_"}, 140, 3050},
      {{"op_movea_"}, 28, 976},
      {{"op_moveq_"}, 1, 2048},
      {{"op_bra_", "op_bsr_", "op_bhi_", "op_bls_", "op_bcc_", "op_bcs_", "op_bne_", "op_beq_", "op_bvc_",
        "op_bvs_", "op_bpl_", "op_bmi_", "op_bge_", "op_blt_", "op_bgt_", "op_ble_"},
       32, 4096},
      {{"op_db"}, 16, 128},
      {{"op_jmp_", "op_jsr_"}, 14, 56},
      {{"op_rts", "op_rte", "op_rtr"}, 3, 3},
      {{"op_link_", "op_unlk_"}, 4, 16},
      {{"op_ori_b_imm_", "op_ori_w_imm_", "op_ori_l_imm_", "op_andi_b_imm_", "op_andi_w_imm_", "op_andi_l_imm_",
        "op_eori_b_imm_", "op_eori_w_imm_", "op_eori_l_imm_", "op_subi_", "op_addi_", "op_cmpi_"},
       180, 900},
      {{"op_movep_"}, 4, 256},
      {{"op_negx_", "op_clr_", "op_neg_", "op_not_", "op_tst_"}, 150, 750},
      {{"op_nbcd_"}, 10, 50},
      {{"op_tas_"}, 10, 50},
      {{"op_ext_", "op_swap_"}, 3, 24},
  };
  for (const family_count &f : families) {
    u32 handlers = 0, words = 0;
    for (const cpu::handler_record &h : cpu::registered_handlers()) {
      const std::string name = h.name;
      for (const std::string &p : f.prefixes) {
        // The CCR, SR and USP forms of MOVE, ORI, ANDI and EORI belong to another family.
        const bool status_form = name.find("_ccr") != std::string::npos || name.find("_sr") != std::string::npos ||
                                 name.find("_usp") != std::string::npos;
        // rfind with position 0 matches only at the start of the name. The break after a match
        // keeps a handler from being counted twice if two prefixes of a family fit it.
        if (name.rfind(p, 0) == 0 && !status_form) {
          handlers++;
          words += h.words;
          break;
        }
      }
    }
    EXPECT_EQ(handlers, f.handlers) << f.prefixes[0];
    EXPECT_EQ(words, f.words) << f.prefixes[0];
  }
}

struct word_case {
  u16 word;
  const char *name;
};

// Pins words at the edges of the families. A displacement byte of 0 selects the word branch, while
// 0xFF is still a byte branch. 0x7100 has bit 8 set and is no MOVEQ. 0x1048, a byte move to an
// address register, is illegal, yet 0x1008, a byte move from one, has a handler of its own.
TEST_F(ControlA, OpcodeWordsReachTheirHandlers) {
  const word_case cases[] = {
      {0x6000, "op_bra_w_rel"},      {0x6001, "op_bra_b_rel"},      {0x60FF, "op_bra_b_rel"},
      {0x6100, "op_bsr_w_rel"},      {0x61FF, "op_bsr_b_rel"},      {0x6200, "op_bhi_w_rel"},
      {0x62FF, "op_bhi_b_rel"},      {0x6F01, "op_ble_b_rel"},      {0x50C8, "op_dbt_w_dn_rel"},
      {0x51CF, "op_dbf_w_dn_rel"},   {0x5FC8, "op_dble_w_dn_rel"},  {0x7000, "op_moveq_l_quick_dn"},
      {0x70FF, "op_moveq_l_quick_dn"}, {0x7100, "op_illegal"},    {0x2048, "op_movea_l_an_an"},
      {0x3048, "op_movea_w_an_an"},  {0x3E7C, "op_movea_w_imm_an"}, {0x1048, "op_illegal"},
      {0x1008, "op_move_b_an_dn"},   {0x2E1F, "op_move_l_postinc7_dn"}, {0x2F00, "op_move_l_dn_predec7"},
      {0x4E56, "op_link_w_an_imm"},  {0x4E57, "op_link_w_a7_imm"}, {0x4E5E, "op_unlk_an"},
      {0x4E5F, "op_unlk_a7"},        {0x4E73, "op_rte"},           {0x4E75, "op_rts"},
      {0x4E77, "op_rtr"},            {0x4E74, "op_illegal"},       {0x4ED0, "op_jmp_ind"},
      {0x4EFB, "op_jmp_pcindex"},    {0x4EB9, "op_jsr_absl"},      {0x4EBA, "op_jsr_pcdisp"},
      {0x4EC0, "op_illegal"},        {0x4EFC, "op_illegal"},       {0x0000, "op_ori_b_imm_dn"},
      {0x0A79, "op_eori_w_imm_absl"}, {0x0C9F, "op_cmpi_l_imm_postinc7"}, {0x043C, "op_illegal"},
      {0x0C3A, "op_illegal"},        {0x0C08, "op_illegal"},       {0x0108, "op_movep_w_disp_dn"},
      {0x0FCF, "op_movep_l_dn_disp"}, {0x4027, "op_negx_b_predec7"}, {0x44B9, "op_neg_l_absl"},
      {0x42C0, "op_illegal"},        {0x4A3C, "op_illegal"},       {0x4A7A, "op_illegal"},
      {0x4808, "op_illegal"},        {0x4800, "op_nbcd_b_dn"},     {0x4AC0, "op_tas_b_dn"},
      {0x4AFC, "op_illegal"},        {0x4AFA, "op_illegal"},       {0x4840, "op_swap_w_dn"},
      {0x4887, "op_ext_w_dn"},       {0x48C0, "op_ext_l_dn"},
  };
  // EXPECT_STREQ compares the text of the names; EXPECT_EQ on two char pointers would compare
  // addresses.
  for (const word_case &k : cases) EXPECT_STREQ(cpu::handler_name(k.word), k.name) << std::hex << k.word;
}

}  // namespace
