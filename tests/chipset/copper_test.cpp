// The copper: MOVE timing, the danger limit, WAIT and SKIP, the blitter wait, its sleep on
// slot 1 and its wake-up by register accesses.
#include <functional>

#include "chipset/blitter.h"
#include "chipset_fixture.h"
#include "io/floppy.h"

namespace {

constexpr u32 list_a = 0x1000;
constexpr u32 list_b = 0x2000;
constexpr u16 end1 = 0xFFFF, end2 = 0xFFFE;  // WAIT that ends the list
constexpr u16 intreq = 0x09C, soft = 0x8004, ports = 0x8008;

class CopperTest : public ChipsetTest {
 protected:
  void SetUp() override {
    ChipsetTest::SetUp();
    blit_state = 0;
  }
  void TearDown() override {
    blit_state = 0;
    ChipsetTest::TearDown();
  }
  // Runs the copper straight up to a position, as the line end or an access would, even
  // if a prediction put it to sleep on the way.
  static void run_copper_to(u32 position) {
    event_slots[slot_copper].armed = 0;
    copper_run_to(position);
  }
  static bool soft_requested() { return INTREQ & 0x0004; }
};

struct danger_case {
  u16 copcon;
  u16 reg;
  bool executed;
};

TEST_F(CopperTest, DangerLimit) {
  const danger_case cases[] = {
      {0, 0x03E, false}, {0, 0x07E, false}, {2, 0x07E, true}, {2, 0x040, true}, {2, 0x03E, false}, {0, 0x080, true},
  };
  for (const danger_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "COPCON " << c.copcon << " register 0x" << std::hex << c.reg);
    INTREQ = 0;
    DSKSYNC = 0;
    reg_write(0x02E, c.copcon);
    put_words(list_a, {c.reg, 0x0000, intreq, soft, end1, end2});
    start_copper(list_a);
    advance_clocks(40);
    EXPECT_EQ(soft_requested(), c.executed);
    EXPECT_EQ(copper_state, copper_stopped);
    EXPECT_EQ(copper_active, 0);
    EXPECT_FALSE(cpu_service_flags & service_copper);
  }
}

TEST_F(CopperTest, DangerousMoveWritesNothing) {
  put_words(list_a, {0x07E, 0x4489, end1, end2});
  reg_write(0x02E, 2);
  start_copper(list_a);
  advance_clocks(20);
  EXPECT_EQ(DSKSYNC, 0x4489);
  DSKSYNC = 0;
  reg_write(0x02E, 0);
  start_copper(list_a);
  advance_clocks(20);
  EXPECT_EQ(DSKSYNC, 0);
}

struct timing_case {
  const char *what;
  std::vector<u16> list;  // at list_a; list_b holds MOVE COP2LCH, 1
  u32 before;             // the effect is not seen yet after running to here
  u32 at;                 // and is seen here
  u32 cop2_high;          // COP2LC >> 16 expected at `at` (0: look at INTREQ SOFT instead)
};

TEST_F(CopperTest, StepTiming) {
  const u16 wait_here = static_cast<u16>((line_number << 8) | 0x21);  // this line, clock 0x20
  const timing_case cases[] = {
      {"MOVE to a fast register writes 4 clocks after its fetch", {0x084, 1, end1, end2}, 2, 4, 1},
      {"MOVE to another register 6 clocks after", {intreq, soft, end1, end2}, 4, 6, 0},
      {"a stream of MOVEs: one per 4 clocks", {0x084, 1, 0x084, 2, end1, end2}, 6, 8, 2},
      {"WAIT with a full mask jumps to its position", {wait_here, 0xFFFE, 0x084, 1, end1, end2}, 0x22, 0x24, 1},
      {"a jump costs one step before the fetch", {0x08A, 0, end1, end2}, 8, 10, 1},
      {"a SKIP not reached: next fetched 8 clocks later", {0xFE01, 0xFFFF, 0x084, 1, end1, end2}, 10, 12, 1},
  };
  put_words(list_b, {0x084, 1, end1, end2});
  for (const timing_case &c : cases) {
    SCOPED_TRACE(c.what);
    put_words(list_a, {});
    u32 a = list_a;
    for (u16 w : c.list) put_words(a, {w}), a += 2;
    INTREQ = 0;
    COP1LC = list_a;
    COP2LC = list_b;
    DMACON = 0x0280;
    copper_jump(0, 1);
    auto effect = [&c] { return c.cop2_high ? (COP2LC >> 16) == c.cop2_high : soft_requested(); };
    run_copper_to(c.before);
    EXPECT_FALSE(effect()) << "at " << c.before;
    run_copper_to(c.at);
    EXPECT_TRUE(effect()) << "at " << c.at;
  }
}

TEST_F(CopperTest, CopperJumpOfTheCopperLoadsTheOtherList) {
  put_words(list_a, {0x08A, 0x1234, intreq, ports, end1, end2});
  put_words(list_b, {intreq, soft, end1, end2});
  reg_write(0x084, 0);
  reg_write(0x086, list_b);
  start_copper(list_a);
  advance_clocks(30);
  EXPECT_TRUE(soft_requested());
  EXPECT_FALSE(INTREQ & 0x0008) << "list A did not go on after the jump";
  EXPECT_EQ(copper_pc, list_b + 8) << "stopped by list B's end, whose words were fetched";
}

TEST_F(CopperTest, EndOfListStopsUntilTheFrameEnd) {
  put_words(list_a, {intreq, soft, end1, end2});
  start_copper(list_a);
  advance_clocks(30);
  EXPECT_EQ(copper_state, copper_stopped);
  for (int i = 0; i < 5; i++) next_line();
  EXPECT_EQ(copper_state, copper_stopped);
  EXPECT_EQ(copper_active, 0);
  INTREQ = 0;
  to_line(0);
  // Restarted at COP1LC: polled, since its first MOVE comes at once, and its first word
  // fetched at colour clock 0.
  EXPECT_EQ(copper_pc, list_a + 2);
  EXPECT_EQ(copper_active, 1);
  advance_clocks(30);
  EXPECT_TRUE(soft_requested());
  EXPECT_EQ(copper_state, copper_stopped);
}

TEST_F(CopperTest, WaitForALaterLineSleepsUntilThatLine) {
  const s32 target = line_number + 3;
  put_words(list_a, {static_cast<u16>((target << 8) | 1), 0xFFFE, intreq, soft, end1, end2});
  start_copper(list_a);
  advance_clocks(20);
  EXPECT_EQ(copper_state, copper_wait_position);
  for (int i = 0; i < 2; i++) {
    next_line();
    EXPECT_EQ(copper_active, 0) << "line " << line_number;
    EXPECT_FALSE(soft_requested());
  }
  next_line();
  EXPECT_EQ(line_number, target);
  EXPECT_EQ(copper_active, 1);
  advance_clocks(20);
  EXPECT_TRUE(soft_requested());
}

TEST_F(CopperTest, WaitWithBlitterFinishWaitsForTheBlit) {
  for (bool finish_disabled : {false, true}) {
    SCOPED_TRACE(finish_disabled ? "blitter-finish disabled" : "waits for the blitter");
    INTREQ = 0;
    blit_state = 1;
    put_words(list_a, {0x0001, static_cast<u16>(finish_disabled ? 0xFFFE : 0x7FFE), intreq, soft, end1, end2});
    start_copper(list_a);
    advance_clocks(30);
    if (finish_disabled) {
      EXPECT_TRUE(soft_requested());
      continue;
    }
    EXPECT_EQ(copper_state, copper_wait_blitter);
    EXPECT_FALSE(soft_requested());
    next_line();
    EXPECT_EQ(copper_active, 0) << "still waiting at the line start";
    EXPECT_EQ(copper_state, copper_wait_blitter);
    blit_state = 0;
    copper_resume_after_blit();
    EXPECT_EQ(copper_active, 1);
    advance_clocks(30);
    EXPECT_TRUE(soft_requested());
  }
}

struct skip_case {
  const char *what;
  std::vector<u16> list;
  bool blitter_busy;
  u16 intreq_after;
};

TEST_F(CopperTest, Skip) {
  const skip_case cases[] = {
      {"reached: the next instruction is dropped", {0x0001, 0xFFFF, intreq, soft, intreq, ports, end1, end2}, false,
       0x0008},
      {"a dropped SKIP is not evaluated",
       {0x0001, 0xFFFF, 0x0001, 0xFFFF, intreq, soft, end1, end2},
       false,
       0x0004},
      {"not reached: nothing dropped", {0xFE01, 0xFFFF, intreq, soft, end1, end2}, false, 0x0004},
      {"reached while the blitter runs, without finish disable", {0x0001, 0x7FFF, intreq, soft, end1, end2}, true,
       0x0004},
      {"reached while the blitter runs, finish disabled", {0x0001, 0xFFFF, intreq, soft, intreq, ports, end1, end2},
       true, 0x0008},
  };
  for (const skip_case &c : cases) {
    SCOPED_TRACE(c.what);
    u32 a = list_a;
    for (u16 w : c.list) put_words(a, {w}), a += 2;
    INTREQ = 0;
    blit_state = c.blitter_busy ? 1 : 0;
    start_copper(list_a);
    advance_clocks(40);
    EXPECT_EQ(INTREQ, c.intreq_after);
  }
}

TEST_F(CopperTest, WaitSetUpTooLateStaysUntilTheNextLine) {
  put_words(list_a, {0x0001, 0xFFFE, intreq, soft, end1, end2});
  COP1LC = list_a;
  DMACON = 0x0280;
  advance_to_hpos(220);
  reg_write(0x088, 0);  // COPJMP1 by the processor at colour clock 220
  EXPECT_EQ(copper_active, 1);
  advance_machine_time(event_slots[slot_line_end].due_time - machine_time);  // the line end alone
  EXPECT_EQ(copper_state, copper_wait_setup);
  EXPECT_EQ(copper_active, 1);
  EXPECT_FALSE(soft_requested());
  advance_clocks(20);
  EXPECT_TRUE(soft_requested());
}

TEST_F(CopperTest, SleepsThroughDisplayMovesAndWakesForWhatCanSeeIt) {
  const u16 wait_80 = static_cast<u16>((line_number << 8) | 0x81);
  put_words(list_a, {wait_80, 0xFFFE, 0x180, 0x0F00, 0x182, 0x00F0, intreq, soft, end1, end2});
  start_copper(list_a);
  advance_clocks(2);
  // WAIT latched; the look-ahead passes it and the two colour MOVEs and stops before the
  // INTREQ MOVE, due at 0x8E.
  ASSERT_EQ(event_slots[slot_copper].armed, 1u) << "asleep";
  EXPECT_FALSE(cpu_service_flags & service_copper);
  EXPECT_EQ(copper_write_classes, class_copper | class_colour);
  EXPECT_EQ(copper_next_write_hpos, 0x80u);
  EXPECT_EQ(event_slots[slot_copper].due_time - event_slots[slot_copper].base_time, (0x8Eu - copper_hpos) * 512);

  advance_to_hpos(0x40);
  reg_read(0x00A);           // JOY0DAT: not a class the copper writes
  reg_write(0x180, 0x0123);  // a colour, but before the copper can write again
  EXPECT_EQ(event_slots[slot_copper].armed, 1u);

  advance_to_hpos(0x82);
  ASSERT_EQ(event_slots[slot_copper].armed, 1u);
  reg_write(0x184, 0x0123);  // a colour after 0x80: the copper is brought up to it first
  EXPECT_GE(copper_hpos, 0x82u);
  EXPECT_FALSE(soft_requested());
  advance_to_hpos(0x90);
  EXPECT_TRUE(soft_requested());
}

TEST_F(CopperTest, SleepEndsAtThePredictedMoment) {
  const u16 wait_80 = static_cast<u16>((line_number << 8) | 0x81);
  put_words(list_a, {wait_80, 0xFFFE, intreq, soft, end1, end2});
  start_copper(list_a);
  advance_clocks(2);
  ASSERT_EQ(event_slots[slot_copper].armed, 1u);
  const u32 due = event_slots[slot_copper].due_time;
  advance(due - machine_time - 1);
  EXPECT_EQ(event_slots[slot_copper].armed, 1u);
  advance(1);  // copper_event, then the catch-up up to now
  EXPECT_EQ(event_slots[slot_copper].armed, 0u);
  EXPECT_TRUE(cpu_service_flags & service_copper) << "polled for the MOVE just ahead";
  // The prediction counts from the copper's own position, at most 2 clocks ahead of the
  // beam, so it wakes at or just before the MOVE.
  EXPECT_LE(hpos(), 0x86u);
  EXPECT_GE(hpos(), 0x84u);
  advance_to_hpos(0x88);
  EXPECT_TRUE(soft_requested());
}

TEST_F(CopperTest, LatchedDisplayMoveCountsAmongThePendingWrites) {
  // The colour MOVE is latched, not yet written, when the copper falls asleep: a colour
  // access must still wake it, although only sprite MOVEs follow.
  put_words(list_a, {0x180, 0x0F00, 0x140, 0x1234, 0x142, 0x5678, 0x0001, 0xFFFE, intreq, soft, end1, end2});
  start_copper(list_a);
  advance_clocks(2);
  ASSERT_EQ(copper_state, copper_move_slow);
  ASSERT_EQ(event_slots[slot_copper].armed, 1u);
  EXPECT_EQ(copper_write_classes, class_copper | class_colour | class_sprite);
  EXPECT_EQ(copper_next_write_hpos, copper_hpos);
  advance_to_hpos(10);
  ASSERT_EQ(event_slots[slot_copper].armed, 1u);
  const u32 asleep_at = copper_hpos;
  reg_write(0x180, 0x0123);
  EXPECT_EQ(asleep_at, 4u);
  EXPECT_GE(copper_hpos, 10u) << "brought up to the processor's colour write first";
}

TEST_F(CopperTest, CopperDmaOffStopsIt) {
  const u16 wait_80 = static_cast<u16>((line_number << 8) | 0x81);
  put_words(list_a, {wait_80, 0xFFFE, intreq, soft, end1, end2});
  start_copper(list_a);
  advance_clocks(2);
  ASSERT_EQ(event_slots[slot_copper].armed, 1u);
  reg_write(0x096, 0x0080);
  EXPECT_EQ(event_slots[slot_copper].armed, 0u);
  EXPECT_EQ(copper_state, copper_stopped);
  EXPECT_EQ(copper_active, 0);
  EXPECT_FALSE(cpu_service_flags & service_copper);
  to_line(line_number + 2);
  EXPECT_FALSE(soft_requested());
  EXPECT_EQ(copper_active, 0);
}

TEST_F(CopperTest, ReadsStayInsideChipRam) {
  // 1 MB of chip RAM: both lists are read through the chip RAM mask.
  put_words(0x0FF000, {intreq, soft, end1, end2});
  start_copper(0x1FF000);
  advance_clocks(20);
  EXPECT_TRUE(soft_requested());
  INTREQ = 0;
  put_words(0x0F1000, {intreq, ports, end1, end2});
  start_copper(0xFFFF1000);
  advance_clocks(20);
  EXPECT_EQ(INTREQ, 0x0008);
}

}  // namespace
