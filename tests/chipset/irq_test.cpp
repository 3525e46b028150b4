// Interrupt control: the level table, the level update with its parked (deferred) path, and
// the INTENA and INTREQ registers.
#include "chipset_fixture.h"

namespace {

// The processor level of each INTREQ bit, as the hardware assigns them.
int reference_level(unsigned bit) {
  // Index is the bit number. Bits 14 and 15 hold 0, which the callers read as "no level".
  static const int levels[16] = {1, 1, 1, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 6, 0, 0};
  return levels[bit];
}

// Walks all 65536 register values and rebuilds each entry from single bits, with level n stored as
// bit n of the mask.
TEST(IrqLevelTable, EveryEntryIsTheUnionOfItsBitsLevels) {
  for (u32 i = 0; i < 65536; i++) {
    u32 expected = 0;
    // Skipping level 0 matters: without it, bits 14 and 15 would each add 1 << 0 and mark a level
    // that does not exist.
    for (unsigned bit = 0; bit < 16; bit++)
      if ((i >> bit) & 1 && reference_level(bit)) expected |= 1u << reference_level(bit);
    ASSERT_EQ(irq_level_mask_table[i], expected) << "index " << std::hex << i;
  }
}

TEST(IrqLevelTable, Examples) {
  EXPECT_EQ(irq_level_mask_table[0x0020], 0x08);
  // Bits 3, 5 and 13 give levels 2, 3 and 6: 0x04 | 0x08 | 0x40 = 0x4C.
  EXPECT_EQ(irq_level_mask_table[0x2028], 0x4C);
  EXPECT_EQ(irq_level_mask_table[0xC000], 0x00);
  EXPECT_EQ(irq_level_mask_table[0x3FFF], 0x7E);
}

class IrqTest : public ChipsetTest {};

// One INTREQ write with the state before and after it. A parked set leaves pending_levels at its
// old value and appears in parked_after instead.
struct level_case {
  const char *what;
  u16 intena;
  u16 intreq_before;
  u8 pending_before;
  u16 sr;
  bool in_slice;
  u32 write;  // INTREQ write form
  u8 pending_after;
  u32 parked_after;
  s32 slice_left_after;
  // Defaulted so that rows may leave it out; the row about a short slice sets it to 10.
  s32 slice_left_before = 1000;
};

// The parked rows fit a numeric comparison of the new level set with 1 << mask. Under mask 3, 0x08
// is not above 0x08 and goes straight in, while 0x0C is above it and waits. Parking also cuts the
// slice to at most 24 cycles, so 1000 becomes 24 and 10 stays 10.
const level_case level_cases[] = {
    {"VERTB alone under mask 3 goes straight in", 0x4020, 0, 0, 0x2300, true, 0x8020, 0x08, 0, 1000},
    {"VERTB with PORTS under mask 3 is parked", 0x4028, 0x0008, 0x04, 0x2300, true, 0x8020, 0x04, 0x0C, 24},
    {"between slices a growing set goes straight in", 0x4028, 0x0008, 0x04, 0x2300, false, 0x8020, 0x0C, 0, 1000},
    {"under mask 7 nothing is parked", 0x7FFF, 0, 0, 0x2700, true, 0xBFFF, 0x7E, 0, 1000},
    {"under mask 0 every growing set is parked", 0x4001, 0, 0, 0x2000, true, 0x8001, 0x00, 0x02, 24},
    {"a smaller set replaces the pending one", 0x4028, 0x0028, 0x0C, 0x2000, true, 0x0008, 0x08, 0, 1000},
    {"an equal set changes nothing", 0x4020, 0x0020, 0x08, 0x2000, true, 0x8000, 0x08, 0, 1000},
    {"without INTEN nothing is pending", 0x0020, 0x0020, 0x08, 0x2000, true, 0x8020, 0x00, 0, 1000},
    {"bit 14 in INTREQ requests nothing", 0x4000, 0, 0x08, 0x2000, true, 0xC000, 0x00, 0, 1000},
    {"a slice shorter than the cut stays as it is", 0x4001, 0, 0, 0x2000, true, 0x8001, 0x00, 0x02, 10, 10},
};

TEST_F(IrqTest, LevelUpdateCases) {
  for (const level_case &c : level_cases) {
    SCOPED_TRACE(c.what);
    INTENA = c.intena;
    INTREQ = c.intreq_before;
    live_context.pending_levels = c.pending_before;
    live_context.sr = c.sr;
    live_context.exec_state = c.in_slice ? es_running : 0;
    // The cases share global state, so a set parked by the previous row must not leak into this
    // one.
    deferred_irq_levels = 0;
    slice_cycles_left = c.slice_left_before;
    write_intreq(c.write);
    EXPECT_EQ(live_context.pending_levels, c.pending_after);
    EXPECT_EQ(deferred_irq_levels, c.parked_after);
    EXPECT_EQ(slice_cycles_left, c.slice_left_after);
  }
  live_context.exec_state = 0;
}

TEST_F(IrqTest, IntreqSetAndClearForms) {
  // Bit 15 selects setting: the other one bits are added and the rest keep their value, so two
  // writes accumulate to 0x0028.
  write_intreq(0x8020);
  write_intreq(0x8008);
  EXPECT_EQ(INTREQ, 0x0028);
  write_intreq(0x0020);  // clears VERTB alone
  EXPECT_EQ(INTREQ, 0x0008);
  // Bit 14 is stored and reads back like the others, although it maps to no level.
  write_intreq(0xC000);
  EXPECT_EQ(INTREQ, 0x4008);
  EXPECT_EQ(read_intreq(), 0x4008);
}

struct wake_case {
  const char *what;
  u16 sr;  // as STOP left it
  u16 intreq_before;
  u32 write;
  bool woken;
};

// Waking depends on the resulting levels, not on a change: the 0x8000 row alters no bit and still
// wakes, because level 4 is above mask 3.
TEST_F(IrqTest, StoppedProcessorWakesOnlyForALevelAboveItsMask) {
  const wake_case cases[] = {
      {"mask 7: VERTB", 0x2700, 0, 0x8020, false},
      {"mask 7: EXTER, the highest the chips raise", 0x2700, 0, 0xA000, false},
      {"mask 3: VERTB", 0x2300, 0, 0x8020, false},
      {"mask 3: AUD0", 0x2300, 0, 0x8080, true},
      {"mask 3: EXTER beside VERTB", 0x2300, 0x0020, 0xA000, true},
      {"mask 3: level 4 already requested, a write that changes no bit", 0x2300, 0x0080, 0x8000, true},
      {"mask 0: TBE", 0x2000, 0, 0x8001, true},
      {"mask 0: the last request cleared", 0x2000, 0x0020, 0x0020, false},
  };
  for (const wake_case &c : cases) {
    SCOPED_TRACE(c.what);
    // Master enable and all 14 sources are on, so the levels depend on INTREQ alone.
    INTENA = 0x7FFF;
    INTREQ = c.intreq_before;
    live_context.pending_levels = irq_level_mask_table[INTREQ];
    live_context.sr = c.sr;
    live_context.exec_state = es_stopped;
    write_intreq(c.write);
    EXPECT_EQ((live_context.exec_state & es_stopped) == 0, c.woken);
    // With es_running clear nothing is parked, so the new set is pending whether or not the
    // processor wakes.
    EXPECT_EQ(live_context.pending_levels, irq_level_mask_table[INTREQ]);
  }
  live_context.exec_state = 0;
}

TEST_F(IrqTest, MasterEnableClearedAndSetAgain) {
  reg_write(0x09C, 0x8020);
  reg_write(0x09A, 0xC020);
  EXPECT_EQ(live_context.pending_levels, 0x08);
  // Clears only the master bit. The enable and the request for VERTB remain, so setting the master
  // again brings level 3 back without a new request.
  reg_write(0x09A, 0x4000);
  EXPECT_EQ(live_context.pending_levels, 0);
  EXPECT_EQ(INTENA, 0x0020);
  reg_write(0x09A, 0xC000);
  EXPECT_EQ(live_context.pending_levels, 0x08);
  EXPECT_EQ(reg_read(0x01C), 0x4020u);
  EXPECT_EQ(reg_read(0x01E), 0x0020u);
}

struct reparking_case {
  const char *what;
  bool intena;  // the second write goes to INTENA (else INTREQ)
  u32 write;
  u8 pending_after;
  u32 parked_after;
};

// VERTB parked beside a pending PORTS under mask 3, then a second change: the parked set is
// that of INTENA AND INTREQ after it.
TEST_F(IrqTest, ParkedSetFollowsEveryLaterChange) {
  const reparking_case cases[] = {
      {"INTENA's master bit cleared", true, 0x4000, 0x00, 0},
      {"VERTB's enable cleared", true, 0x0020, 0x04, 0},
      {"VERTB's request cleared", false, 0x0020, 0x04, 0},
      {"PORTS's request cleared: level 3 alone, masked", false, 0x0008, 0x08, 0},
      {"AUD0 requested as well", false, 0x8080, 0x04, 0x1C},
      {"a write that changes no bit", false, 0x8000, 0x04, 0x0C},
  };
  for (const reparking_case &c : cases) {
    SCOPED_TRACE(c.what);
    // Master, AUD0, VERTB and PORTS enabled, so the AUD0 row can add level 4 to the set.
    INTENA = 0x40A8;
    INTREQ = 0x0008;
    live_context.pending_levels = 0x04;
    live_context.sr = 0x2300;
    live_context.exec_state = es_running;
    deferred_irq_levels = 0;
    write_intreq(0x8020);
    // Each case needs a parked set to start from; otherwise the second write would prove nothing.
    ASSERT_EQ(deferred_irq_levels, 0x0Cu);
    if (c.intena)
      write_intena(c.write);
    else
      write_intreq(c.write);
    EXPECT_EQ(live_context.pending_levels, c.pending_after);
    // The parked set is recomputed, not accumulated: AUD0 turns 0x0C into 0x1C, and losing VERTB
    // leaves 0x04, equal to the pending set, so nothing stays parked.
    EXPECT_EQ(deferred_irq_levels, c.parked_after);
  }
  // The last case ends inside a slice with 0x0C parked, so both globals are cleared.
  live_context.exec_state = 0;
  deferred_irq_levels = 0;
}

// The reset clears INTENA but keeps INTREQ, so one later enable write is enough to raise level 3.
TEST_F(IrqTest, RequestsSurviveAResetAndComeWhenEnabled) {
  write_intreq(0x8020);
  reset_events_and_memory();
  chipset_reset();
  EXPECT_EQ(INTENA, 0);
  EXPECT_EQ(INTREQ, 0x0020);
  reg_write(0x09A, 0xC020);
  EXPECT_EQ(live_context.pending_levels, 0x08);
}

}  // namespace
