// Assembled programs run through the real start-up, run loop and processor: interrupts,
// the copper and STOP as a program sees them.
#include <gtest/gtest.h>

#include "chipset/chipset.h"
#include "support/machine_harness.h"

namespace {

using harness::chip_long;
using harness::chip_word;

bool run_program(const char *name, u32 frames, harness::run_result *result) {
  if (!harness::load_machine(harness::asm_program(name))) return false;
  *result = harness::run_frames(frames);
  return true;
}

TEST(ChipsetPrograms, VerticalBlankInterruptComesOncePerFrameAtLineZero) {
  harness::run_result r{};
  ASSERT_TRUE(run_program("chipset_vertb", 50, &r));
  EXPECT_TRUE(r.program_left);
  EXPECT_EQ(r.frames, 5u);
  EXPECT_EQ(chip_long(0x100), 5u);
  const u16 beam = chip_word(0x104);
  EXPECT_EQ(beam >> 8, 0) << "VERTB is taken on line 0";
  EXPECT_LT(beam & 0xFF, 8);
  EXPECT_EQ(chip_word(0x106), int_vertb);
}

TEST(ChipsetPrograms, FrameLimitEndsTheRunAtAFrameEnd) {
  harness::run_result r{};
  ASSERT_TRUE(run_program("chipset_vertb", 3, &r));
  EXPECT_FALSE(r.program_left);
  EXPECT_EQ(r.frames, 3u);
  // The third frame end asked for the leave: its VERTB is requested but not yet handled.
  EXPECT_EQ(chip_long(0x100), 2u);
  EXPECT_TRUE(INTREQ & int_vertb);
  EXPECT_EQ(line_number, 0);
}

TEST(ChipsetPrograms, CopperMoveAfterWaitLandsAtItsBeamPosition) {
  harness::run_result r{};
  ASSERT_TRUE(run_program("chipset_copper", 5, &r));
  EXPECT_TRUE(r.program_left);
  EXPECT_EQ(chip_long(0x104), 1u);
  const u16 beam = chip_word(0x100);
  EXPECT_EQ(beam >> 8, 100);
  // WAIT reached at 0x40, MOVE fetched at 0x40 and 0x42, written at 0x46; the processor
  // sees it at the end of the slice that reached the copper's wake-up.
  EXPECT_GE(beam & 0xFF, 0x46);
  EXPECT_LE(beam & 0xFF, 0x52);
  EXPECT_EQ(chip_word(0x102) & int_coper, int_coper);
  // The end-of-list WAIT that follows stopped the copper by the end of the line.
  EXPECT_EQ(copper_state, copper_stopped);
  EXPECT_EQ(copper_active, 0);
}

TEST(ChipsetPrograms, StopIsWokenByTheInterruptAndTakesItFirst) {
  harness::run_result r{};
  ASSERT_TRUE(run_program("chipset_stop", 5, &r));
  EXPECT_TRUE(r.program_left);
  EXPECT_EQ(r.frames, 1u);
  EXPECT_EQ(chip_word(0x10A), 0x5A5A);
  EXPECT_EQ(chip_long(0x104), 1u) << "the handler ran before the instruction after STOP";
  EXPECT_EQ(chip_word(0x108) >> 8, 0);
}

TEST(ChipsetPrograms, LevelRaisedInsideASliceCutsTheSliceShort) {
  harness::run_result r{};
  ASSERT_TRUE(run_program("chipset_defer", 5, &r));
  EXPECT_TRUE(r.program_left);
  EXPECT_EQ(chip_long(0x104), 1u);
  // 24 cycles are three ADDQ.L #1,Dn; without the cut the slice would run on to its end,
  // hundreds of cycles later.
  EXPECT_LE(chip_long(0x100), 4u);
}

// With no serial device the port sends at once: the transmit buffer always reads empty,
// and every byte written is at once a finished transfer with its TBE request.
TEST(ChipsetPrograms, SerialPortSendsAtOnceAndRequestsTbeAfterEachByte) {
  harness::run_result r{};
  ASSERT_TRUE(run_program("chipset_serial", 5, &r));
  EXPECT_TRUE(r.program_left);
  EXPECT_EQ(chip_word(0x100), 0x3000) << "TBE and TSRE, nothing received";
  const u32 sent = chip_long(0x10C);
  EXPECT_EQ(sent, 20u);
  EXPECT_EQ(chip_long(0x104), 0u) << "waits for an empty transmit buffer timed out";
  EXPECT_EQ(chip_long(0x108), sent);
  EXPECT_EQ(chip_long(0x110), 1u) << "the TBE interrupt of the last byte";
}

TEST(ChipsetPrograms, ClearingTheMasterEnableTakesBackAParkedLevel) {
  harness::run_result r{};
  ASSERT_TRUE(run_program("chipset_intena_off", 5, &r));
  EXPECT_TRUE(r.program_left);
  EXPECT_EQ(chip_word(0x10A), 0x5A5A);
  EXPECT_EQ(chip_long(0x104), 0u) << "an interrupt came after INTENA's master bit was cleared";
}

TEST(ChipsetPrograms, RequestingAParkedLevelAgainDoesNotHoldTheSliceOpen) {
  harness::run_result r{};
  ASSERT_TRUE(run_program("chipset_soft_wait", 5, &r));
  EXPECT_TRUE(r.program_left);
  EXPECT_EQ(r.frames, 0u);
  EXPECT_EQ(chip_long(0x100), 1u);
  // The first request cuts the slice to 24 cycles: the handler comes within two rounds.
  const u32 rounds_left = chip_long(0x104) & 0xFFFF;
  EXPECT_TRUE(rounds_left >= 0x7FFD && rounds_left <= 0x7FFF) << "rounds left: " << std::hex << rounds_left;
}

}  // namespace
