// Assembled programs run through the real start-up, run loop and processor: trace as a
// program that walks its own code sees it, and STOP woken only by a level above its mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "support/machine_harness.h"

namespace {

using harness::chip_long;
using harness::chip_word;

struct trace_entry {
  u16 sr_upper;  // the stacked SR's T, S and mask (the condition codes are not looked at)
  u32 vector;    // the handler whose address is stacked, or 0 for the walk's next instruction
};

TEST(CpuPrograms, TraceWalkTracesEachCompletedInstructionAndNoHandler) {
  ASSERT_TRUE(harness::load_machine(harness::asm_program("cpu_trace_walk")));
  const harness::run_result r = harness::run_frames(5);
  ASSERT_TRUE(r.program_left);

  const trace_entry expected[] = {
      {0xA700, 0},   // MOVEQ
      {0x2700, 32},  // TRAP #0: traced at its handler, T clear in the handler's SR
      {0x2700, 5},   // DIVU by zero
      {0x2700, 6},   // CHK out of bounds
      {0xA700, 0},   // MOVE to CCR
      {0x2700, 7},   // TRAPV with V set
      // ILLEGAL: not traced
      {0x8000, 0},   // MOVE #$8000,SR: user mode, T on
      // STOP in user mode: privilege violation, not traced
      {0xA000, 0},   // NOP, after the privilege handler's return
      {0x2700, 0},   // MOVE #$2700,SR: traced, T off from then on
  };
  const u32 count = chip_long(0x100);
  EXPECT_EQ(count, std::size(expected));
  EXPECT_EQ(chip_long(0x104), 0x80000u) << "every exception frame was taken off the stack";
  EXPECT_EQ(chip_long(0x108), 6u) << "each raised exception reached its handler once";

  u32 last_walk_pc = 0;
  for (u32 i = 0; i < std::min<u32>(count, std::size(expected)); i++) {
    SCOPED_TRACE(i);
    const u32 at = 0x200 + 6 * i;
    const u16 sr = chip_word(at);
    const u32 pc = chip_long(at + 2);
    EXPECT_EQ(sr & 0xFF00, expected[i].sr_upper);
    if (expected[i].vector) {
      EXPECT_EQ(pc, chip_long(expected[i].vector * 4));
    } else {
      // The walk runs forward through the ROM.
      EXPECT_EQ(pc >> 19, 0xF80000u >> 19);
      EXPECT_GT(pc, last_walk_pc);
      last_walk_pc = pc;
    }
  }
}

TEST(CpuPrograms, StopSleepsThroughLevelsAtOrBelowItsMask) {
  ASSERT_TRUE(harness::load_machine(harness::asm_program("cpu_stop_mask")));
  const harness::run_result r = harness::run_frames(15);
  EXPECT_FALSE(r.program_left) << "STOP #$2700 was woken";
  EXPECT_EQ(r.frames, 15u);
  // STOP #$2300: the vertical blanks of about four frames came and went; the timer's level 6
  // woke it and was taken before the instruction after STOP.
  EXPECT_EQ(chip_word(0x10A), 0x5A5A);
  EXPECT_EQ(chip_long(0x104), 1u) << "woken before the level-6 request";
  EXPECT_NE(chip_word(0x108) & 0x0020, 0) << "VERTB requested while stopped";
  EXPECT_EQ(chip_long(0x110), 0u);
  // STOP #$2700: neither the vertical blanks nor the timer's second run wake it.
  EXPECT_EQ(chip_word(0x10C), 0);
  EXPECT_EQ(chip_long(0x100), 1u);
}

}  // namespace
