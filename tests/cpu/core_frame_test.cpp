// The processor frame on a flat RAM: interrupt acceptance, trace, exception frames, the
// core interface's refusals and the machine's exception hook.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/machine.h"
#include "core/memory.h"
#include "core/rom.h"
#include "cpu/core.h"
#include "support/flat_ram.h"

namespace {

class CoreFrame : public FlatRamProcessor {};

constexpr u16 move_l_d0_d1 = 0x2200;  // 4 cycles
constexpr u16 illegal_word = 0x4AFC;

struct interrupt_case {
  u8 pending;
  u16 sr;
  int taken;  // level taken, 0 for none
};

TEST_F(CoreFrame, InterruptAcceptedOnlyAboveTheMaskOrAtLevelSeven) {
  const interrupt_case cases[] = {
      {0x28, 0x2400, 5},  // levels 3 and 5, mask 4: takes 5
      {0x28, 0x2500, 0},  // mask 5: the highest is masked, so none is taken
      {0x80, 0x2700, 7},  // level 7 at mask 7
      {0x08, 0x2000, 3},
      {0x00, 0x2000, 0},
  };
  for (const auto &k : cases) {
    SetUp();
    for (unsigned v = 24; v < 32; v++) rig::poke_l(v * 4, 0x2000 + v * 0x10);
    for (u32 a = 0x1000; a < 0x1100; a += 2) put_words(a, {move_l_d0_d1});
    for (u32 a = 0x2000; a < 0x2200; a += 2) put_words(a, {move_l_d0_d1});
    live_context.pending_levels = k.pending;
    live_context.sr = k.sr;
    core_execute(4);
    if (k.taken) {
      const u32 vector = 24 + static_cast<u32>(k.taken);
      EXPECT_EQ(live_context.pending_levels, k.pending & ~(1u << k.taken)) << int(k.pending);
      EXPECT_EQ((live_context.sr >> 8) & 7, static_cast<u32>(k.taken));
      // The frame holds the old SR and the interrupted PC.
      EXPECT_EQ(rig::peek_w(live_context.regs[reg_a7]), k.sr);
      EXPECT_EQ(rig::peek_l(live_context.regs[reg_a7] + 2), 0x1000u);
      EXPECT_GE(live_context.pc, 0x2000 + vector * 0x10);
    } else {
      EXPECT_EQ(live_context.pending_levels, k.pending);
      EXPECT_EQ(live_context.pc, 0x1002u);
    }
  }
}

TEST_F(CoreFrame, TraceTakesOneExceptionAfterTheFirstInstructionOfASlice) {
  for (u32 a = 0x1000; a < 0x1100; a += 2) put_words(a, {move_l_d0_d1});
  for (u32 a = 0x3000; a < 0x3100; a += 2) put_words(a, {move_l_d0_d1});
  rig::poke_l(9 * 4, 0x3000);
  live_context.sr = 0xA700;  // T and S
  const u32 used = cycles_of(40);
  // One traced instruction, then the trace exception, then the rest of the whole budget in
  // the handler: the traced instruction's own cycles are not counted.
  EXPECT_EQ(rig::peek_l(live_context.regs[reg_a7] + 2), 0x1002u);
  EXPECT_EQ(rig::peek_w(live_context.regs[reg_a7]), 0xA704);  // the move set Z
  EXPECT_EQ(live_context.sr & 0x8000, 0);
  EXPECT_TRUE(live_context.exec_state & es_trace_taken);
  // 40 reloaded, 34 for the exception, then two moves of 4 in the handler.
  EXPECT_EQ(used, 42u);
  EXPECT_EQ(live_context.pc, 0x3004u);
}

TEST_F(CoreFrame, AcceptedInterruptRunsItsHandlerUntraced) {
  for (u32 a = 0x1000; a < 0x1100; a += 2) put_words(a, {move_l_d0_d1});
  for (u32 a = 0x2000; a < 0x2100; a += 2) put_words(a, {move_l_d0_d1});
  rig::poke_l(27 * 4, 0x2000);
  live_context.sr = 0xA000;
  live_context.pending_levels = 0x08;
  core_execute(100);
  EXPECT_EQ(rig::peek_w(live_context.regs[reg_a7]), 0xA000);  // the frame keeps T
  EXPECT_EQ(live_context.sr & 0x8000, 0);
  EXPECT_FALSE(live_context.exec_state & es_trace_taken);
  // 44 for the entry, then the handler runs the rest of the budget: fourteen moves.
  EXPECT_EQ(live_context.pc, 0x2000u + 14 * 2);
}

struct traced_exception_case {
  const char *what;
  std::vector<u16> program;
  u32 vector;
  u32 frame_bytes;  // of the instruction's own exception
  bool traced;      // the trace of the raising instruction is still taken
};

// Under trace, an instruction that raises an exception: the entry clears T, and the trace
// comes before the handler's first instruction only when the instruction completed.
TEST_F(CoreFrame, ExceptionEntryClearsTraceAndTracesOnlyACompletedInstruction) {
  const traced_exception_case cases[] = {
      {"TRAP #0", {0x4E40}, 32, 6, true},
      {"JMP (A0) to an odd address", {0x4ED0}, 3, 14, false},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    put_words(0x1000, k.program);
    for (u32 a = 0x3000; a < 0x3100; a += 2) put_words(a, {move_l_d0_d1});
    for (u32 a = 0x5000; a < 0x5100; a += 2) put_words(a, {move_l_d0_d1});
    rig::poke_l(k.vector * 4, 0x3000);
    rig::poke_l(9 * 4, 0x5000);
    live_context.regs[reg_a0 + 0] = 0x1001;
    live_context.sr = 0xA700;
    core_execute(200);
    const u32 first_frame = start_ssp - k.frame_bytes;
    const u16 raising_sr = k.frame_bytes == 14 ? rig::peek_w(first_frame + 8) : rig::peek_w(first_frame);
    EXPECT_EQ(raising_sr & 0xFF00, 0xA700) << "the raising instruction's frame keeps T";
    EXPECT_EQ(live_context.sr & 0x8000, 0);
    if (k.traced) {
      EXPECT_EQ(live_context.regs[reg_a7], first_frame - 6);
      EXPECT_EQ(rig::peek_w(first_frame - 6) & 0xFF00, 0x2700) << "the handler's SR, T clear";
      EXPECT_EQ(rig::peek_l(first_frame - 4), 0x3000u) << "the handler's address";
      EXPECT_EQ(live_context.pc >> 8, 0x50u);
    } else {
      EXPECT_EQ(live_context.regs[reg_a7], first_frame);
      EXPECT_FALSE(live_context.exec_state & es_trace_taken);
      EXPECT_EQ(live_context.pc >> 8, 0x30u);
    }
  }
}

// A bank routine that notes how deep in the host stack it is called.
uintptr_t stack_low, stack_high;
u32 depth_read_word(u32) {
  volatile char here = 0;
  const uintptr_t at = reinterpret_cast<uintptr_t>(&here);
  if (at < stack_low) stack_low = at;
  if (at > stack_high) stack_high = at;
  return 0;
}
u32 depth_read_byte(u32) { return 0; }
u32 depth_read_long(u32) { return 0; }
void depth_write(u32, u32) {}
memory_bank depth_bank = {depth_read_long, depth_read_word, depth_read_byte, depth_write, depth_write,
                          depth_write,     nullptr,         nullptr,         nullptr};

// The handlers enter one another; in a build where that nests host calls the nesting must
// still be bounded, however long the slice.
TEST_F(CoreFrame, ALongSliceKeepsTheHostStackBounded) {
  map_bank_into_core(0x30, &depth_bank, 0x30);
  put_words(0x1000, {0x3010, 0x60FC});  // loop: MOVE.W (A0),D0; BRA.S loop
  live_context.regs[reg_a0] = 0x300000;
  stack_low = ~static_cast<uintptr_t>(0);
  stack_high = 0;
  EXPECT_GE(cycles_of(4000000), 4000000u);  // over 200,000 rounds
  ASSERT_NE(stack_high, 0u);
  EXPECT_LT(stack_high - stack_low, 256u * 1024) << "the host stack grew with the slice";
}

TEST_F(CoreFrame, BudgetOfZeroStillRunsOneInstruction) {
  put_words(0x1000, {move_l_d0_d1, move_l_d0_d1});
  live_context.regs[0] = 0x12345678;
  EXPECT_EQ(cycles_of(0), 4u);
  EXPECT_EQ(live_context.regs[1], 0x12345678u);
  EXPECT_EQ(live_context.pc, 0x1002u);
}

TEST_F(CoreFrame, IllegalInstructionInUserModeEntersSupervisorModeAndEndsTheSlice) {
  for (u32 a = 0x1000; a < 0x1100; a += 2) put_words(a, {move_l_d0_d1});
  put_words(0x1004, {illegal_word});
  rig::poke_l(4 * 4, 0x5000);
  std::swap(live_context.regs[reg_a7], live_context.regs[reg_inactive_sp]);  // A7 = USP 0x4000
  live_context.sr = 0x0004;  // user mode
  const u32 used = cycles_of(1000);
  EXPECT_EQ(live_context.pc, 0x5000u);
  EXPECT_EQ(live_context.sr & 0xA000, 0x2000);
  EXPECT_EQ(live_context.regs[reg_a7], 0x8000u - 6);
  EXPECT_EQ(live_context.regs[reg_inactive_sp], 0x4000u);
  EXPECT_EQ(rig::peek_w(0x8000 - 6), 0x0004);
  EXPECT_EQ(rig::peek_l(0x8000 - 4), 0x1004u);
  // Two moves, then the slice ends after the illegal word's own 4 cycles: the exception's
  // cycles are absorbed in the budget.
  EXPECT_EQ(used, 1000u + 4);
}

TEST_F(CoreFrame, HeaderedRomGivesThe71WordsAMeaning) {
  put_words(0x1000, {0x7380, move_l_d0_d1});
  live_context.sr = 0x2704;
  rom_header_seen = 1;
  EXPECT_EQ(cycles_of(1), 38u);
  EXPECT_EQ(live_context.regs[1], 0xFFFFFF80u);
  EXPECT_EQ(live_context.sr, 0x2704);
  EXPECT_EQ(live_context.pc, 0x1002u);
  SetUp();
  put_words(0x1000, {0x7380});
  rig::poke_l(4 * 4, 0x5000);
  core_execute(1);
  EXPECT_EQ(live_context.pc, 0x5000u);  // without the header: illegal instruction
}

TEST_F(CoreFrame, MovecInRomSpaceRequestsTheQuit) {
  put_words(0xF80100, {0x4E7B});
  live_context.pc = 0xF80100;
  run_request = 0;
  cpu_service_flags = 0;
  const u32 used = cycles_of(100);
  EXPECT_EQ(run_request, 1);
  EXPECT_TRUE(cpu_service_flags & service_leave_slice);
  EXPECT_EQ(live_context.pc, 0xF80100u);
  EXPECT_EQ(used % 38, 0u);
  // With an illegal-instruction vector set, the same word is an illegal instruction.
  SetUp();
  put_words(0xF80100, {0x4E7B});
  rig::poke_l(16, 0x5000);
  live_context.pc = 0xF80100;
  run_request = 0;
  core_execute(100);
  EXPECT_EQ(run_request, 0);
  EXPECT_EQ(live_context.pc, 0x5000u);
  cpu_service_flags = 0;
}

TEST_F(CoreFrame, LineFWordOutsideRomSpaceRaisesVector11) {
  put_words(0x1000, {0xFF0D, 0x0003});
  rig::poke_l(11 * 4, 0x6000);
  // The hook performs the exception and ends the slice: the budget counts whole, plus
  // the raising handler's own 4.
  EXPECT_EQ(cycles_of(1), 5u);
  EXPECT_EQ(live_context.pc, 0x6000u);
  EXPECT_EQ(rig::peek_l(live_context.regs[reg_a7] + 2), 0x1000u);
}

TEST(CoreInterface, RaiseAndLowerInterruptResults) {
  cpu_context &c = live_context;
  c.exec_state = 0;
  c.pending_levels = 0;
  c.sr = 0x2000;
  EXPECT_EQ(core_raise_interrupt(3, -1), 0);
  EXPECT_EQ(c.level_vectors[2], 27);
  EXPECT_EQ(core_raise_interrupt(3, -2), -1);  // already pending: the first vector stays
  EXPECT_EQ(c.level_vectors[2], 27);
  EXPECT_EQ(core_raise_interrupt(0, -1), -2);
  EXPECT_EQ(core_raise_interrupt(4, 256), -2);
  EXPECT_EQ(core_raise_interrupt(4, -2), 0);
  EXPECT_EQ(c.level_vectors[3], 24);
  EXPECT_EQ(core_raise_interrupt(7, 100), 0);
  EXPECT_EQ(core_lower_interrupt(7), -2);
  EXPECT_TRUE(c.pending_levels & 0x80);
  EXPECT_EQ(core_lower_interrupt(5), -1);
  EXPECT_EQ(core_lower_interrupt(3), 0);
  EXPECT_EQ(c.pending_levels, 0x90);
}

TEST(CoreInterface, RaiseClearsTheStoppedStateOnlyAboveTheMask) {
  struct stop_case {
    u16 sr;
    int level;
    bool wakes;
  };
  const stop_case cases[] = {{0x2700, 7, true}, {0x2300, 4, true}, {0x2400, 4, false}, {0x2700, 6, false}};
  for (const auto &k : cases) {
    live_context.pending_levels = 0;
    live_context.exec_state = es_stopped;
    live_context.sr = k.sr;
    core_raise_interrupt(k.level, -1);
    EXPECT_EQ((live_context.exec_state & es_stopped) == 0, k.wakes) << k.sr << " " << k.level;
  }
  live_context.exec_state = 0;
  live_context.pending_levels = 0;
}

TEST(CoreInterface, RegisterAccessOutsideASlice) {
  live_context.exec_state = 0;
  EXPECT_EQ(core_set_register(19, 1), -1);
  EXPECT_EQ(core_get_register(19), 0xFFFFFFFFu);
  EXPECT_EQ(core_set_register(17, 0x1235), 0);
  EXPECT_EQ(live_context.pc, 0x1235u);  // no odd-address check
  EXPECT_EQ(core_get_pc(), 0x1235u);
  core_set_register(18, 0x12345);
  EXPECT_EQ(live_context.sr, 0x2345);
  EXPECT_EQ(core_cycles_left(), 0);
  live_context.exec_state = es_running;
  EXPECT_EQ(core_reset(), 1);  // refused inside a slice
  live_context.exec_state = 0;
}

TEST_F(CoreFrame, ReadWordInSpaceWrapsThroughTheFetchListOnly) {
  put_words(0x0010, {0xBEEF});
  EXPECT_EQ(core_read_word_in_space(0x1000010, 0), 0xBEEFu);  // 24-bit wrap through fetch
  EXPECT_EQ(core_read_word_in_space(0x1000010, 1), 0xFFFFFFFFu);  // no range covers 16 MB
  EXPECT_EQ(core_read_word_in_space(0x0010, 1), 0xBEEFu);
}

TEST_F(CoreFrame, MapBankIntoCoreRepeatsHostMemoryFromItsFirstPage) {
  put_words(8 * 0x10000, {0x1234});
  put_words(0, {0x5678});
  map_bank_into_core(24, &rig::flat_bank, 16);
  EXPECT_EQ(core_read_word_in_space(24 * 0x10000, 1), 0x1234u);
  map_bank_into_core(16, &rig::flat_bank, 16);
  EXPECT_EQ(core_read_word_in_space(16 * 0x10000, 1), 0x5678u);
  const uintptr_t before = core_fetch_table[0];
  map_bank_into_core(256, &unmapped_bank, 256);
  EXPECT_EQ(core_fetch_table[0], before);
}

TEST_F(CoreFrame, ResetLoadsStackAndPcFromAddressZero) {
  rig::poke_l(0, 0x00012340);
  rig::poke_l(4, 0x00F80010);
  live_context.sr = 0x0000;
  live_context.exec_state = es_stopped | es_halted;
  EXPECT_EQ(core_reset(), 0);
  EXPECT_EQ(live_context.regs[reg_a7], 0x12340u);
  EXPECT_EQ(live_context.pc, 0xF80010u);
  EXPECT_EQ(live_context.sr, 0x2700);
  EXPECT_EQ(live_context.exec_state, 0);
  EXPECT_EQ(live_context.level_vectors[6], 31);
}

}  // namespace
