// Status-register writes and the slice, STOP and its wake-up, trap words reaching the
// machine's exception hook, MOVEM's transfer order and held address register, and what bank
// routines are handed: the behaviour that single-instruction vectors cannot show.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/memory.h"
#include "cpu/core.h"
#include "cpu/optable.h"
#include "support/flat_ram.h"

namespace {

// A bank served by routines that log every access, with the value of one watched register
// at the moment of the access. It is mapped over page 0x20.
constexpr u32 logged_page = 0x20;
// A page is 64 KB, so the logged page starts at 0x20 << 16 = 0x200000. The routines below index
// their memory with the low 16 bits of an address.
constexpr u32 logged = logged_page << 16;

// One bus access as a bank routine saw it. The watched value tells whether a register had been
// updated before or after the access, which the final register state cannot show.
struct access {
  char kind;  // 'r' or 'w'; 'b' and 'B' for byte reads and writes
  u32 address;
  u32 value;
  u32 watched;

  // All four fields count, so comparing two logs checks width, address, data, register timing and,
  // through the vector, order and number of accesses.
  bool operator==(const access &o) const {
    return kind == o.kind && address == o.address && value == o.value && watched == o.watched;
  }
};

// Lets a failed comparison print the log entries in readable form instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const access &a) {
  return os << a.kind << " " << std::hex << a.address << " " << a.value << " (" << a.watched << ")";
}

std::vector<access> access_log;
// An index into live_context.regs. SetUp() puts it back to A7, so a test that watches another
// register must set it after SetUp().
unsigned watched_register = reg_a7;
u8 logged_memory[0x10000];

// Reads the register file at the moment of the call. An instruction that updates an address
// register late still shows the old value here.
u32 watched() { return live_context.regs[watched_register]; }
// Builds the word high byte first, as the 68000 stores it. Both offsets wrap inside the page, so a
// word at 0xFFFF takes its low byte from offset 0. The log keeps the full address.
u32 log_read_word(u32 a) {
  const u32 v = (static_cast<u32>(logged_memory[a & 0xFFFF]) << 8) | logged_memory[(a + 1) & 0xFFFF];
  access_log.push_back({'r', a, v, watched()});
  return v;
}
u32 log_read_byte(u32 a) {
  const u32 v = logged_memory[a & 0xFFFF];
  access_log.push_back({'b', a, v, watched()});
  return v;
}
// A long has no kind of its own in the log: it appears as two 'r' entries, at a and at a + 2.
u32 log_read_long(u32 a) { return (log_read_word(a) << 16) | log_read_word(a + 2); }
// Logs the value exactly as handed over and cuts it only when storing. A caller passing 0xFFFFFFFF
// leaves that in the log but 0xFFFF in memory, which lets a test see uncut results.
void log_write_word(u32 a, u32 v) {
  access_log.push_back({'w', a, v, watched()});
  logged_memory[a & 0xFFFF] = static_cast<u8>(v >> 8);
  logged_memory[(a + 1) & 0xFFFF] = static_cast<u8>(v);
}
// As for words, the log holds the uncut value while memory gets its low byte: 0x100 is logged as
// 0x100 and stored as 0x00.
void log_write_byte(u32 a, u32 v) {
  access_log.push_back({'B', a, v, watched()});
  logged_memory[a & 0xFFFF] = static_cast<u8>(v);
}
// Splits into two word entries, high half at the lower address first: 0x12345678 gives 0x1234 at
// a, then 0x5678 at a + 2.
void log_write_long(u32 a, u32 v) {
  log_write_word(a, v >> 16);
  log_write_word(a + 2, v & 0xFFFF);
}

// The initialiser is positional: long, word and byte reads, then long, word and byte writes.
// Swapping two of them would compile, since the signatures match, and log the wrong width.
memory_bank logging_bank = {log_read_long, log_read_word, log_read_byte, log_write_long, log_write_word,
                            log_write_byte, nullptr,       nullptr,       nullptr};

constexpr u32 program_at = FlatRamProcessor::start_pc;
constexpr u32 ssp = FlatRamProcessor::start_ssp;
constexpr u32 usp = FlatRamProcessor::start_usp;
// The filler instruction. It charges 4 cycles, which the expected cycle counts below rely on.
constexpr u16 nop = 0x4E71;

// A register index and a value, used both to preload registers and to state what they must hold
// afterwards.
struct reg_value {
  unsigned reg;
  u32 value;
};

class ControlB : public FlatRamProcessor {
 protected:
  // The table-driven tests call this again for each case, so it has to restore everything a case
  // may have changed. Per-case registers, memory and watched register must be set after it.
  void SetUp() override {
    FlatRamProcessor::SetUp();
    std::memset(logged_memory, 0, sizeof logged_memory);
    access_log.clear();
    watched_register = reg_a7;
    // The page is entered both in the bank table and in the core's own mapping, so the two agree
    // about who serves it.
    bank_page_table[logged_page] = &logging_bank;
    map_bank_into_core(logged_page, &logging_bank, logged_page);
    // Every vector points at its own run of NOPs at 0x10000 + vector * 0x100.
    for (u32 v = 0; v < 64; v++) {
      // Separate handler addresses let the PC alone tell which vector was taken. Level 3 uses
      // vector 27, so its handler starts at 0x10000 + 27 * 0x100 = 0x11B00.
      rig::poke_l(v * 4, 0x10000 + v * 0x100);
      for (u32 a = 0; a < 0x100; a += 2) rig::poke_w(0x10000 + v * 0x100 + a, nop);
    }
  }

  // Puts a program at program_at, followed by NOPs.
  static void put_program(const std::vector<u16> &words) {
    put_words(program_at, words);
    // The NOPs give a slice that runs past the program something with a known cost to execute; the
    // offset is two bytes per program word.
    put_words(program_at + 2 * static_cast<u32>(words.size()), std::vector<u16>(64, nop));
  }

  // Runs the instruction at program_at as the dispatch loop would, inside a slice with the
  // given SR and budget; returns the cycles it charged.
  static s32 step(u16 sr, s32 budget = 1000) {
    // Calls the instruction directly instead of running a slice, so a pending interrupt is not
    // taken and the state left by the instruction itself can be examined. The SR is put in place
    // as given; the stack pointers are not exchanged to match its S bit.
    split_sr(sr);
    rebase_pc(program_at);
    live_context.exec_state |= es_running;
    slice_cycles_left = budget;
    // Cleared so that whatever is found here afterwards was set aside by this one instruction.
    cycles_set_aside = 0;
    core_execute_instruction();
    // Only the running bit is removed. The stopped bit must survive, because the STOP tests look
    // at it after the step.
    live_context.exec_state &= static_cast<u16>(~es_running);
    // When the instruction ends the slice, the unused budget has moved to cycles_set_aside and
    // this returns the whole budget: a 16-cycle MOVE to SR with budget 100 leaves 0 and 84, and
    // the result is 100. Such tests must check the two counters instead.
    return budget - slice_cycles_left;
  }

  // The exception frame is six bytes: the SR word at A7 and the PC long at A7 + 2. Both helpers
  // are meaningful only while A7 still points at that frame.
  static u32 stacked_pc() { return rig::peek_l(live_context.regs[reg_a7] + 2); }
  static u32 stacked_sr() { return rig::peek_w(live_context.regs[reg_a7]); }
};

// --- Status-register writes and the end of the slice ---

struct sr_write_case {
  const char *what;
  std::vector<u16> program;
  u16 sr_before;
  // Bit n stands for interrupt level n, so 0x08 is level 3 and 0x80 is level 7.
  u8 pending;
  bool ends_slice;
  s32 charge;
  u16 sr_after;
  u32 a7_after;
  // The stack pointer not in use. Clearing S exchanges it with A7, so these two expected values
  // swap in the cases that enter user mode.
  u32 inactive_after;
};

// A write to the full SR ends the slice if the new SR has T set, if a pending level is above the
// new mask, or if level 7 is pending whatever the mask. Writes to CCR do not, even with T already
// set or level 7 pending, since they cannot change the mask or T.
TEST_F(ControlB, StatusWritesEndTheSliceOnlyWhenAnInterruptOrTraceBecomesDue) {
  const sr_write_case cases[] = {
      {"MOVE #$2700,SR, nothing pending", {0x46FC, 0x2700}, 0x2700, 0x00, false, 16, 0x2700, ssp, usp},
      {"MOVE #$2000,SR unmasks level 3", {0x46FC, 0x2000}, 0x2700, 0x08, true, 16, 0x2000, ssp, usp},
      {"MOVE #$2700,SR keeps level 3 masked", {0x46FC, 0x2700}, 0x2000, 0x08, false, 16, 0x2700, ssp, usp},
      {"level 7 ends the slice at mask 7", {0x46FC, 0x2700}, 0x2700, 0x80, true, 16, 0x2700, ssp, usp},
      {"bit 0 of the pending set is no level", {0x46FC, 0x2000}, 0x2700, 0x01, false, 16, 0x2000, ssp, usp},
      {"mask 3 with level 4 pending", {0x46FC, 0x2300}, 0x2700, 0x10, true, 16, 0x2300, ssp, usp},
      {"mask 4 with level 4 pending", {0x46FC, 0x2400}, 0x2700, 0x10, false, 16, 0x2400, ssp, usp},
      {"any level above the mask among lower ones", {0x46FC, 0x2400}, 0x2700, 0x3C, true, 16, 0x2400, ssp, usp},
      {"MOVE #$8000,SR sets T and clears S", {0x46FC, 0x8000}, 0x2700, 0x00, true, 16, 0x8000, usp, ssp},
      {"MOVE #$0000,SR enters user mode", {0x46FC, 0x0000}, 0x2700, 0x00, false, 16, 0x0000, usp, ssp},
      {"unimplemented SR bits are dropped", {0x46FC, 0x7FFF}, 0x2700, 0x00, false, 16, 0x271F, ssp, usp},
      {"MOVE (A7)+,SR steps A7, then exchanges", {0x46DF}, 0x2700, 0x00, false, 16, 0x0000, usp, ssp + 2},
      {"MOVE -(A0),SR charges 18", {0x46E0}, 0x2700, 0x04, true, 18, 0x2000, ssp, usp},
      {"ANDI #$F8FF,SR unmasks level 1", {0x027C, 0xF8FF}, 0x2700, 0x02, true, 20, 0x2000, ssp, usp},
      {"ANDI #$DFFF,SR clears S", {0x027C, 0xDFFF}, 0x2700, 0x00, false, 20, 0x0700, usp, ssp},
      {"ORI #$0700,SR with level 7 pending", {0x007C, 0x0700}, 0x2000, 0x80, true, 20, 0x2700, ssp, usp},
      {"ORI #$8000,SR sets T", {0x007C, 0x8000}, 0x2700, 0x00, true, 20, 0xA700, ssp, usp},
      {"EORI #$2000,SR clears S", {0x0A7C, 0x2000}, 0x2700, 0x00, false, 20, 0x0700, usp, ssp},
      {"EORI #$0500,SR unmasks level 3", {0x0A7C, 0x0500}, 0x2700, 0x08, true, 20, 0x2200, ssp, usp},
      {"ORI #$1F,CCR never ends the slice", {0x003C, 0x001F}, 0x2000, 0x80, false, 20, 0x201F, ssp, usp},
      {"ANDI #$FFFF,CCR changes nothing", {0x023C, 0xFFFF}, 0x2015, 0xFE, false, 20, 0x2015, ssp, usp},
      {"EORI #$FF,CCR flips the five flags", {0x0A3C, 0x00FF}, 0x2715, 0x80, false, 20, 0x270A, ssp, usp},
      {"MOVE #$FFE0,CCR clears the five flags", {0x44FC, 0xFFE0}, 0x201F, 0x80, false, 16, 0x2000, ssp, usp},
      {"MOVE D1,CCR keeps T, S and the mask", {0x44C1}, 0xA300, 0x80, false, 12, 0xA31F, ssp, usp},
  };
  for (const auto &k : cases) {
    SetUp();
    put_program(k.program);
    live_context.pending_levels = k.pending;
    // The predecrement form steps A0 from 0x3002 to 0x3000 and reads the word placed there.
    live_context.regs[reg_a0] = 0x3002;
    rig::poke_w(0x3000, 0x2000);  // read by MOVE -(A0),SR
    // D1 is all ones so that MOVE D1,CCR shows how much of the source is used: 0xA300 becomes
    // 0xA31F, with only the five flag bits taken.
    live_context.regs[1] = 0xFFFFFFFF;
    const s32 budget = 100;
    step(k.sr_before, budget);
    // Ending the slice must not lose the remaining cycles. They are moved to cycles_set_aside, 100
    // - 16 = 84 for an immediate MOVE, so the dispatch loop can still spend them.
    if (k.ends_slice) {
      EXPECT_EQ(slice_cycles_left, 0) << k.what;
      EXPECT_EQ(cycles_set_aside, budget - k.charge) << k.what;
    } else {
      EXPECT_EQ(slice_cycles_left, budget - k.charge) << k.what;
      EXPECT_EQ(cycles_set_aside, 0) << k.what;
    }
    EXPECT_EQ(build_sr(), k.sr_after) << k.what;
    EXPECT_EQ(live_context.regs[reg_a7], k.a7_after) << k.what;
    EXPECT_EQ(live_context.regs[reg_inactive_sp], k.inactive_after) << k.what;
    // The write only notices the pending level. Clearing its bit belongs to taking the interrupt,
    // which step() does not do.
    EXPECT_EQ(live_context.pending_levels, k.pending) << k.what;
  }
}

// The privilege check has to come before any operand work. An unchanged A0 shows that neither the
// postincrement nor the predecrement happened, so the instruction could be restarted from its
// stacked address.
TEST_F(ControlB, PrivilegedFormsInUserModeTouchNoOperand) {
  const std::vector<u16> programs[] = {
      {0x46D8},          // MOVE (A0)+,SR
      {0x46E0},          // MOVE -(A0),SR
      {0x027C, 0x0000},  // ANDI #0,SR
      {0x4E60},          // MOVE A0,USP
      {0x4E68},          // MOVE USP,A0
      {0x4E72, 0x2000},  // STOP #$2000
      {0x4E70},          // RESET
  };
  for (const auto &program : programs) {
    SetUp();
    put_program(program);
    // The processor starts with the supervisor stack in A7, while the SR given to step() has S
    // clear. The exchange makes the registers agree with user mode, so exception entry can switch
    // back correctly.
    std::swap(live_context.regs[reg_a7], live_context.regs[reg_inactive_sp]);  // A7 = USP
    live_context.regs[reg_a0] = 0x3000;
    // S is clear and X, Z and C are set, so the stacked SR below also proves that the flags went
    // into the frame unchanged.
    const s32 charged = step(0x0015);
    EXPECT_EQ(charged, 38) << std::hex << program[0];
    EXPECT_EQ(live_context.regs[reg_a0], 0x3000u) << std::hex << program[0];
    // The frame is on the supervisor stack and holds the instruction's own address.
    EXPECT_EQ(live_context.regs[reg_a7], ssp - 6) << std::hex << program[0];
    EXPECT_EQ(live_context.regs[reg_inactive_sp], usp) << std::hex << program[0];
    EXPECT_EQ(stacked_pc(), program_at) << std::hex << program[0];
    EXPECT_EQ(stacked_sr(), 0x0015) << std::hex << program[0];
    // Vector 8 is the privilege violation, whose handler starts at 0x10800.
    EXPECT_EQ(current_pc(), 0x10000u + 8 * 0x100) << std::hex << program[0];
    EXPECT_FALSE(live_context.exec_state & es_stopped);
  }
}

// Here the dispatch loop runs the slice, so the test covers the step after the SR write: the loop
// finds the set-aside cycles and enters the interrupt before another program instruction runs.
TEST_F(ControlB, UnmaskedLevelIsTakenRightAfterTheStatusWrite) {
  put_program({0x46FC, 0x2000});  // MOVE #$2000,SR
  live_context.pending_levels = 0x08;
  const u32 used = cycles_of(100);
  // The rest of the budget is not run: 16 for the MOVE, 44 for the interrupt entry.
  EXPECT_EQ(used, 16u + 44u);
  // Level 3 gives vector 24 + 3 = 27. The PC is still at the handler's first word, so no handler
  // instruction has run.
  EXPECT_EQ(live_context.pc, 0x10000u + 27 * 0x100);
  EXPECT_EQ(stacked_pc(), program_at + 4);
  // The frame holds the SR just written, with mask 0; the live mask is then raised to 3 so the
  // same level cannot interrupt its own handler.
  EXPECT_EQ(stacked_sr(), 0x2000);
  EXPECT_EQ((live_context.sr >> 8) & 7, 3u);
  EXPECT_EQ(live_context.pending_levels, 0);
}

// A level equal to the mask is not above it. The 16-cycle MOVE is followed by six 4-cycle NOPs, 16
// + 24 = 40, and level 3 stays pending.
TEST_F(ControlB, StatusWriteWithNothingDueRunsOnInTheSameSlice) {
  put_program({0x46FC, 0x2300});  // MOVE #$2300,SR, then NOPs
  live_context.pending_levels = 0x08;
  EXPECT_EQ(cycles_of(40), 40u);
  EXPECT_EQ(live_context.pc, program_at + 4 + 2 * 6);
  EXPECT_EQ(live_context.pending_levels, 0x08);
}

struct short_budget_case {
  const char *what;
  std::vector<u16> program;
  s32 budget;
  u8 pending;
  // The cycles the slice reports, which may exceed the budget: a 4-cycle NOP and a 16-cycle MOVE
  // count 20 against a budget of 10.
  u32 counted;
  // Where the slice stops. For an interrupt left waiting, this is also the return address its
  // frame must hold later.
  u32 pc_after;
};

// An SR write that ends the slice with less budget left than its own charge: the overshoot
// counts as executed, as for every other instruction, and the interrupt it unmasked is taken
// at the next slice start.
TEST_F(ControlB, StatusWriteOvershootingTheSliceCountsItsWholeCharge) {
  constexpr u32 level3_handler = 0x10000 + 27 * 0x100;
  const short_budget_case cases[] = {
      {"NOP, MOVE #$2000,SR with level 3 pending", {nop, 0x46FC, 0x2000}, 10, 0x08, 20, program_at + 6},
      {"NOP, MOVE #$2700,SR with level 3 pending", {nop, 0x46FC, 0x2700}, 10, 0x08, 20, program_at + 6},
      {"NOP, MOVE #$8000,SR sets T", {nop, 0x46FC, 0x8000}, 10, 0x00, 20, program_at + 6},
      {"NOP, RTE unmasking level 3", {nop, 0x4E73}, 10, 0x08, 24, program_at + 0x40},
      {"NOP, ANDI #$F8FF,SR, exactly the budget", {nop, 0x027C, 0xF8FF}, 24, 0x08, 24, program_at + 6},
      // With budget left over, the set-aside step takes the interrupt in the same slice.
      {"NOP, MOVE #$2000,SR with budget left", {nop, 0x46FC, 0x2000}, 30, 0x08, 20 + 44, level3_handler},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    put_program(k.program);
    // Only the RTE case uses this frame. Its SR has mask 0, which unmasks level 3, and its return
    // address lies in the NOPs after the program.
    rig::poke_w(ssp, 0x2000);  // the frame RTE pops
    rig::poke_l(ssp + 2, program_at + 0x40);
    live_context.pending_levels = k.pending;
    EXPECT_EQ(cycles_of(k.budget), k.counted);
    EXPECT_EQ(live_context.pc, k.pc_after);
    // A mask below 3 with level 3 pending means the interrupt is due but waiting. The masked case,
    // the trace case and the one already in its handler, whose mask is now 3, skip this part.
    if (k.pending && ((live_context.sr >> 8) & 7) < 3) {
      // Not yet taken: the next slice starts with it.
      cycles_of(44);
      // The stacked PC equals the point where the previous slice stopped, so no program
      // instruction slipped in before the interrupt.
      EXPECT_EQ(stacked_pc(), k.pc_after);
      EXPECT_EQ((live_context.sr >> 8) & 7, 3u);
    }
  }
}

// --- STOP ---

struct stop_case {
  const char *what;
  u16 operand;
  u16 sr_after;
  u32 a7_after;
};

// The operand replaces the whole SR, cut to the implemented bits: 0x7FFF becomes 0x271F. Unlike an
// SR write that ends the slice, STOP uses up the remaining budget and adds its own 4 cycles, so
// nothing is set aside.
TEST_F(ControlB, StopTakesItsOperandAsTheNewSrAndStops) {
  const stop_case cases[] = {
      {"STOP #$2000", 0x2000, 0x2000, ssp},
      {"STOP #$0700 clears S and exchanges the stacks", 0x0700, 0x0700, usp},
      {"STOP drops the unimplemented bits", 0x7FFF, 0x271F, ssp},
      {"STOP #$A71F sets T", 0xA71F, 0xA71F, ssp},
  };
  for (const auto &k : cases) {
    SetUp();
    put_program({0x4E72, k.operand});
    live_context.pending_levels = 0x80;  // STOP does not look at pending levels
    step(0x2700, 100);
    EXPECT_EQ(slice_cycles_left, -4) << k.what;
    EXPECT_EQ(cycles_set_aside, 0) << k.what;
    EXPECT_TRUE(live_context.exec_state & es_stopped) << k.what;
    EXPECT_EQ(build_sr(), k.sr_after) << k.what;
    // The PC has passed both words of STOP, so an interrupt that ends the stop returns to the next
    // instruction.
    EXPECT_EQ(current_pc(), program_at + 4) << k.what;
    EXPECT_EQ(live_context.regs[reg_a7], k.a7_after) << k.what;
  }
}

// Follows one STOP with mask 4 through several slices. Level 2 is recorded but does not wake the
// processor; level 5 is above the mask, and core_raise_interrupt() itself clears the stopped bit.
TEST_F(ControlB, StoppedProcessorIdlesUntilAnInterruptRequestWakesIt) {
  put_program({0x4E72, 0x2400});
  // The slice ends at STOP and counts its whole budget plus 4.
  EXPECT_EQ(cycles_of(100), 104u);
  EXPECT_EQ(live_context.pc, program_at + 4);
  EXPECT_TRUE(live_context.exec_state & es_stopped);

  // Stopped slices run nothing and count the budget.
  EXPECT_EQ(cycles_of(50), 50u);
  EXPECT_EQ(live_context.pc, program_at + 4);

  // A level masked by the SR that STOP set does not wake it.
  core_raise_interrupt(2, -1);
  EXPECT_TRUE(live_context.exec_state & es_stopped);
  EXPECT_EQ(cycles_of(50), 50u);
  EXPECT_EQ(live_context.pc, program_at + 4);

  core_raise_interrupt(5, -1);
  EXPECT_FALSE(live_context.exec_state & es_stopped);
  // 44 cycles of interrupt entry plus one 4-cycle NOP in the handler fill the budget exactly.
  EXPECT_EQ(cycles_of(48), 48u);
  EXPECT_EQ(live_context.pc, 0x10000u + 29 * 0x100 + 2);  // level 5 taken, then one NOP
  EXPECT_EQ(live_context.regs[reg_a7], ssp - 6);
  EXPECT_EQ(stacked_pc(), program_at + 4);  // the instruction after STOP
  EXPECT_EQ(stacked_sr(), 0x2400);
  // Only the bit of the level taken is cleared. Level 2 is still waiting behind the mask.
  EXPECT_EQ(live_context.pending_levels, 0x04);
}

// Writing pending_levels directly bypasses the wake-up in core_raise_interrupt(), so both parts of
// waking are needed: the pending level and a cleared stopped bit.
TEST_F(ControlB, StopEndsWhenTheChipsetClearsTheStoppedBit) {
  put_program({0x4E72, 0x2000});
  cycles_of(100);
  // Pending levels alone are not looked at while stopped.
  live_context.pending_levels = 0x08;
  EXPECT_EQ(cycles_of(60), 60u);
  EXPECT_EQ(live_context.pc, program_at + 4);
  // The interrupt path of the chips clears the bit with the new level set.
  live_context.exec_state &= static_cast<u16>(~es_stopped);
  cycles_of(44);
  // The interrupt entry takes the whole budget; the dispatch loop still runs one instruction.
  EXPECT_EQ(live_context.pc, 0x10000u + 27 * 0x100 + 2);
  EXPECT_EQ(stacked_pc(), program_at + 4);
}

// --- Trap words and the exception hook ---

struct hook_call {
  int vector;
  u32 pc;
  u32 word;
};
std::vector<hook_call> hook_calls;
// Copies the PC and the word under it while the hook is being called, since later code may move
// the PC. It performs no exception itself, which is why the stack must be untouched afterwards.
void recording_hook(int vector) {
  hook_calls.push_back({vector, live_context.pc, rig::peek_w(live_context.pc)});
}

struct trap_word_case {
  const char *what;
  // The address matters because a word may be handled differently in ROM space and in RAM; these
  // cases cover both.
  u32 at;
  std::vector<u16> words;
  int vector;
  s32 charge;
};

// Words starting with 0xA go to vector 10, those starting with 0xF to vector 11, and the other
// unimplemented words to vector 4. The hook must find the PC on the word itself, not past it, so
// that it can read the word and decide what to do.
TEST_F(ControlB, TrapWordsReachTheHookWithThePcAtTheWord) {
  const trap_word_case cases[] = {
      {"boot ROM trap word in ROM space", 0xF80100, {0xFF0D, 0x0003}, 11, 8},
      {"line-F word in chip RAM", 0x001000, {0xF123}, 11, 8},
      {"line-A word", 0x001000, {0xA123}, 10, 8},
      {"ILLEGAL", 0x001000, {0x4AFC}, 4, 38},
      {"MOVEC", 0xF80200, {0x4E7B, 0x0801}, 4, 38},
      {"line-7 word with bit 8 set", 0x001000, {0x7380}, 4, 38},
  };
  for (const auto &k : cases) {
    SetUp();
    for (int v : {4, 10, 11}) exception_hook_table[v] = recording_hook;
    hook_calls.clear();
    put_words(k.at, k.words);
    // Does by hand what step() does, because step() starts at program_at and these words lie at
    // their own addresses.
    split_sr(0x2015);
    rebase_pc(k.at);
    live_context.exec_state |= es_running;
    slice_cycles_left = 100;
    core_execute_instruction();
    live_context.exec_state &= static_cast<u16>(~es_running);
    ASSERT_EQ(hook_calls.size(), 1u) << k.what;
    EXPECT_EQ(hook_calls[0].vector, k.vector) << k.what;
    EXPECT_EQ(hook_calls[0].pc, k.at) << k.what;
    EXPECT_EQ(hook_calls[0].word, k.words[0]) << k.what;
    // Checks the context's SR field rather than build_sr(), because that field is where a hook
    // reads the status, flags included.
    EXPECT_EQ(live_context.sr, 0x2015) << k.what;
    EXPECT_EQ(100 - slice_cycles_left, k.charge) << k.what;
    // Nothing was stacked: the hook does the rest.
    EXPECT_EQ(live_context.regs[reg_a7], ssp) << k.what;
  }
}

// --- MOVEM ---

struct movem_case {
  const char *what;
  std::vector<u16> program;
  std::vector<reg_value> before;
  // The first number is an offset inside the logged page, not a full address. The words are stored
  // directly and so leave no log entries.
  std::vector<std::pair<u32, u16>> memory;  // words in the logged page
  unsigned watch;
  std::vector<access> accesses;
  std::vector<reg_value> after;
  s32 charge;
};

// The register file holds the data registers from index 0 and the address registers from reg_a0,
// so these names can index it directly.
constexpr unsigned d0 = 0, d1 = 1, a0 = reg_a0, a1 = reg_a0 + 1, a2 = reg_a0 + 2;

// The watched column pins when the address register changes. In the predecrement and postincrement
// forms it keeps its starting value through all transfers and gets the end address last,
// overriding a value loaded into it. Without postincrement, a loaded base changes at once, yet the
// walk continues from the original address.
TEST_F(ControlB, MovemWalksItsListInOrderAndWritesTheAddressRegisterLast) {
  // The list word is mirrored for predecrement: bit 15 is D0 and bit 0 is A7, so 0xC080 means D0,
  // D1 and A0. In the other forms bit 0 is D0, so 0x0201 means D0 and A1. Word loads are
  // sign-extended to the full register: 0x8001 becomes 0xFFFF8001.
  const movem_case cases[] = {
      {"MOVEM.W D0-D1/A0,-(A1): A0 first at the highest address",
       {0x48A1, 0xC080},
       {{d0, 0x11110000}, {d1, 0x22220001}, {a0, 0x33330002}, {a1, logged + 0x10}},
       {},
       a1,
       {{'w', logged + 0x0E, 0x0002, logged + 0x10},
        {'w', logged + 0x0C, 0x0001, logged + 0x10},
        {'w', logged + 0x0A, 0x0000, logged + 0x10}},
       {{a1, logged + 0x0A}},
       8 + 3 * 4},
      {"MOVEM.L A1,-(A1) stores A1 as it was",
       {0x48E1, 0x0040},
       {{a1, logged + 0x10}},
       {},
       a1,
       {{'w', logged + 0x0C, logged >> 16, logged + 0x10}, {'w', logged + 0x0E, 0x0010, logged + 0x10}},
       {{a1, logged + 0x0C}},
       8 + 8},
      {"MOVEM.L D0/D1,(A1): D0 first, high words first",
       {0x48D1, 0x0003},
       {{d0, 0x12345678}, {d1, 0x9ABCDEF0}, {a1, logged + 0x20}},
       {},
       a1,
       {{'w', logged + 0x20, 0x1234, logged + 0x20},
        {'w', logged + 0x22, 0x5678, logged + 0x20},
        {'w', logged + 0x24, 0x9ABC, logged + 0x20},
        {'w', logged + 0x26, 0xDEF0, logged + 0x20}},
       {{a1, logged + 0x20}},
       16 + 2 * 8},
      {"MOVEM.W (A1)+,D0/A1: A1 holds its address until the end, then the end address",
       {0x4C99, 0x0201},
       {{a1, logged + 0x40}},
       {{0x40, 0x8001}, {0x42, 0x1234}},
       a1,
       {{'r', logged + 0x40, 0x8001, logged + 0x40}, {'r', logged + 0x42, 0x1234, logged + 0x40}},
       {{d0, 0xFFFF8001}, {a1, logged + 0x44}},
       12 + 2 * 4},
      {"MOVEM.L (A1),A1-A2: a loaded A1 takes its value at once, the walk goes on",
       {0x4CD1, 0x0600},
       {{a1, logged + 0x40}},
       {{0x40, 0x0000}, {0x42, 0x0100}, {0x44, 0xCAFE}, {0x46, 0xF00D}},
       a1,
       {{'r', logged + 0x40, 0x0000, logged + 0x40},
        {'r', logged + 0x42, 0x0100, logged + 0x40},
        {'r', logged + 0x44, 0xCAFE, 0x00000100},
        {'r', logged + 0x46, 0xF00D, 0x00000100}},
       {{a1, 0x00000100}, {a2, 0xCAFEF00D}},
       20 + 2 * 8},
      {"MOVEM.L (A1)+,<none> moves nothing and keeps A1",
       {0x4CD9, 0x0000},
       {{a1, logged + 0x40}},
       {},
       a1,
       {},
       {{a1, logged + 0x40}},
       12},
      {"MOVEM.L <none>,(d16,A1) still charges its base",
       {0x48E9, 0x0000, 0x0010},
       {{a1, logged + 0x40}},
       {},
       a1,
       {},
       {{a1, logged + 0x40}},
       24},
      {"MOVEM.W (d16,A1),D1: the displacement follows the list word",
       {0x4CA9, 0x0002, 0x0004},
       {{a1, logged + 0x40}},
       {{0x44, 0x7FFF}},
       a1,
       {{'r', logged + 0x44, 0x7FFF, logged + 0x40}},
       {{d1, 0x00007FFF}},
       24 + 4},
  };
  for (const auto &k : cases) {
    SetUp();
    put_program(k.program);
    for (const auto &r : k.before) live_context.regs[r.reg] = r.value;
    for (const auto &m : k.memory) {
      logged_memory[m.first] = static_cast<u8>(m.second >> 8);
      logged_memory[m.first + 1] = static_cast<u8>(m.second);
    }
    // Must follow SetUp(), which would set the watched register back to A7.
    watched_register = k.watch;
    EXPECT_EQ(step(0x2700), k.charge) << k.what;
    EXPECT_EQ(access_log, k.accesses) << k.what;
    for (const auto &r : k.after) EXPECT_EQ(live_context.regs[r.reg], r.value) << k.what << " register " << r.reg;
  }
}

// In the mirrored list, 0x8001 selects D0 and A7. A7 is stored first, at 0xFFFC, with its value
// from before the instruction; D0 follows at 0xFFF8, where A7 ends up. The charge is 8 + 2 * 8 =
// 24.
TEST_F(ControlB, MovemPredecrementOnA7StoresTheOldStackPointer) {
  put_program({0x48E7, 0x8001});  // MOVEM.L D0/A7,-(A7)
  live_context.regs[d0] = 0x01020304;
  live_context.regs[reg_a7] = 0x10000;
  EXPECT_EQ(step(0x2700), 24);
  EXPECT_EQ(rig::peek_l(0xFFF8), 0x01020304u);
  EXPECT_EQ(rig::peek_l(0xFFFC), 0x10000u);
  EXPECT_EQ(live_context.regs[reg_a7], 0xFFF8u);
}

// The list word sits between the opcode and the displacement, so the base is program_at + 4. With
// d16 = 16 the long is read from program_at + 0x14; counting from the list word would miss it by
// two bytes.
TEST_F(ControlB, MovemPcRelativeCountsFromTheDisplacementWord) {
  put_program({0x4CFA, 0x0001, 0x0010});  // MOVEM.L (d16,PC),D0 with d16 = 16
  rig::poke_l(program_at + 4 + 0x10, 0xDEADBEEF);
  EXPECT_EQ(step(0x2700), 28 + 8);
  EXPECT_EQ(live_context.regs[d0], 0xDEADBEEFu);
  EXPECT_EQ(current_pc(), program_at + 6);
}

// --- What the bank routines are handed ---

struct bank_case {
  const char *what;
  std::vector<u16> program;
  u16 word_at_target;  // the word at logged + 0x80 before the instruction
  std::vector<access> accesses;
  s32 charge;
};

TEST_F(ControlB, BankRoutinesSeeTheValuesAndOrderOfEachForm) {
  constexpr u32 t = logged + 0x80;
  const bank_case cases[] = {
      {"ADDQ.B #1,(A1) hands the uncut sum", {0x5211}, 0xFF00, {{'b', t, 0xFF, t}, {'B', t, 0x100, t}}, 12},
      {"SUBQ.W #1,(A1) hands the uncut difference",
       {0x5351},
       0x0000,
       {{'r', t, 0x0000, t}, {'w', t, 0xFFFFFFFF, t}},
       12},
      {"ADDQ.L #1,(A1) hands two words",
       {0x5291},
       0x0000,
       {{'r', t, 0x0000, t}, {'r', t + 2, 0x0000, t}, {'w', t, 0x0000, t}, {'w', t + 2, 0x0001, t}},
       20},
      {"SUBQ.B #2,(A1)+ steps A1 before the read",
       {0x5519},
       0x0100,
       {{'b', t, 0x01, t + 1}, {'B', t, 0xFFFFFFFF, t + 1}},
       12},
      {"ST (A1) writes 0xFF and reads nothing", {0x50D1}, 0x1234, {{'B', t, 0xFF, t}}, 12},
      {"SF (A1) writes 0x00 and reads nothing", {0x51D1}, 0x1234, {{'B', t, 0x00, t}}, 12},
      {"MOVE SR,(A1) writes the SR and reads nothing", {0x40D1}, 0x1234, {{'w', t, 0x2715, t}}, 12},
      {"BSET #0,(A1) writes back a bit already set",
       {0x08D1, 0x0000},
       0x0100,
       {{'b', t, 0x01, t}, {'B', t, 0x01, t}},
       16},
      {"BTST #0,(A1) only reads", {0x0811, 0x0000}, 0x0100, {{'b', t, 0x01, t}}, 12},
      {"CHK (A1),D0 reads one word", {0x4191}, 0x0010, {{'r', t, 0x0010, t}}, 14},
      {"MOVE (A1),CCR reads one word", {0x44D1}, 0x0000, {{'r', t, 0x0000, t}}, 16},
  };
  for (const auto &k : cases) {
    SetUp();
    put_program(k.program);
    live_context.regs[a1] = t;
    // The word is stored high byte first, so a byte form at t sees its upper half: 0xFF00 gives
    // 0xFF.
    logged_memory[0x80] = static_cast<u8>(k.word_at_target >> 8);
    logged_memory[0x81] = static_cast<u8>(k.word_at_target);
    watched_register = a1;
    // The starting SR is also the data expected from MOVE SR,(A1), so changing it here means
    // changing that row.
    EXPECT_EQ(step(0x2715), k.charge) << k.what;
    EXPECT_EQ(access_log, k.accesses) << k.what;
  }
}

// A7 drops by 4 before the first write, from logged + 0x100 to logged + 0xFC, and both writes
// already see the lowered value.
TEST_F(ControlB, PeaPushesHighHalfFirstWithA7AlreadyLowered) {
  put_program({0x4850});  // PEA (A0)
  live_context.regs[a0] = 0x12345678;
  // Moves the stack into the logged page, so the pushes go through the logging routines.
  live_context.regs[reg_a7] = logged + 0x100;
  watched_register = reg_a7;
  EXPECT_EQ(step(0x2700), 12);
  const std::vector<access> expected = {{'w', logged + 0xFC, 0x1234, logged + 0xFC},
                                        {'w', logged + 0xFE, 0x5678, logged + 0xFC}};
  EXPECT_EQ(access_log, expected);
}

// --- The opcode words of these families ---

struct form_words {
  const char *name;
  u32 words;
};

// Returns 0 for an unknown name. No expected count is 0, so a renamed or unregistered handler
// fails the comparison.
u32 words_of(const char *name) {
  for (const auto &r : cpu::registered_handlers())
    if (std::string(r.name) == name) return r.words;
  return 0;
}

// Counts how many opcode words each handler owns, then checks whole families and single words. A7
// has its own handlers in the byte and CHK postincrement forms: CHK has 7 * 8 = 56 words for A0 to
// A6 and 8 for A7.
TEST_F(ControlB, HandlersHoldTheWordsOfTheirForms) {
  const form_words forms[] = {
      {"op_lea_l_ind_an", 64},          {"op_lea_l_absw_an", 8},           {"op_lea_l_pcindex_an", 8},
      {"op_pea_l_disp", 8},             {"op_pea_l_absl", 1},              {"op_chk_w_postinc_dn", 56},
      {"op_chk_w_postinc7_dn", 8},      {"op_chk_w_imm_dn", 8},            {"op_addq_w_quick_an", 64},
      {"op_subq_b_quick_postinc7", 8},  {"op_subq_l_quick_absl", 8},       {"op_st_b_dn", 8},
      {"op_sle_b_postinc", 7},          {"op_shi_b_absl", 1},              {"op_btst_l_dn_dn", 64},
      {"op_btst_b_dn_imm", 8},          {"op_btst_l_imm_dn", 8},           {"op_btst_b_imm_pcindex", 1},
      {"op_bclr_b_dn_predec7", 8},      {"op_bset_b_imm_index", 8},        {"op_movem_l_list_predec7", 1},
      {"op_movem_w_list_predec", 7},    {"op_movem_w_postinc_list", 7},    {"op_movem_l_pcindex_list", 1},
      {"op_move_w_sr_dn", 8},           {"op_move_w_imm_ccr", 1},          {"op_move_w_predec7_sr", 1},
      {"op_move_l_usp_an", 8},          {"op_move_l_an_usp", 8},           {"op_ori_b_imm_ccr", 1},
      {"op_andi_w_imm_sr", 1},          {"op_trap_vector", 16},            {"op_trapv", 1},
      {"op_stop_imm", 1},               {"op_reset", 1},                   {"op_nop", 1},
  };
  for (const auto &f : forms) EXPECT_EQ(words_of(f.name), f.words) << f.name;

  // Totals over the handlers sharing a prefix catch an added, lost or wrongly sized form that the
  // list above does not name. LEA, for example, has 28 source addresses times 8 destination
  // registers, 224 words.
  struct family {
    const char *prefix;
    u32 handlers;
    u32 words;
  };
  const family families[] = {
      {"op_lea_", 7, 224},   {"op_pea_", 7, 28},     {"op_chk_", 13, 424},  {"op_addq_", 32, 1328},
      {"op_subq_", 32, 1328}, {"op_movem_", 32, 140}, {"op_move_w_sr_", 10, 50},
  };
  for (const auto &f : families) {
    u32 handlers = 0, words = 0;
    for (const auto &r : cpu::registered_handlers()) {
      // Finding the prefix at position 0 is a starts-with test; the name may continue in any way.
      if (std::string(r.name).rfind(f.prefix, 0) == 0) {
        handlers++;
        words += r.words;
      }
    }
    EXPECT_EQ(handlers, f.handlers) << f.prefix;
    EXPECT_EQ(words, f.words) << f.prefix;
  }

  // Pairs valid words with close neighbours that must stay illegal. ADDQ.W to an address register
  // exists (0x5048) but ADDQ.B does not (0x5008); MOVEM can load with postincrement (0x4C98) but
  // not with predecrement (0x4CA0).
  const std::pair<u32, const char *> words[] = {
      {0x5048, "op_addq_w_quick_an"}, {0x5008, "op_illegal"},         {0x503A, "op_illegal"},
      {0x50C0, "op_st_b_dn"},         {0x50FA, "op_illegal"},         {0x083C, "op_illegal"},
      {0x013C, "op_btst_b_dn_imm"},   {0x4E7B, "op_illegal"},         {0x4AFC, "op_illegal"},
      {0x4C98, "op_movem_w_postinc_list"}, {0x4CA0, "op_illegal"}, {0x48DF, "op_illegal"},
      {0x0848, "op_illegal"},
      {0x4E4F, "op_trap_vector"},     {0x4E67, "op_move_l_an_usp"},   {0x4E6F, "op_move_l_usp_an"},
  };
  // Compares the text of the names, not the pointers.
  for (const auto &w : words) EXPECT_STREQ(cpu::handler_name(w.first), w.second) << std::hex << w.first;
}

}  // namespace
