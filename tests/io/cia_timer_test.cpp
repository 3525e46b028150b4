// CIA timers: counting modes, latches, underflow times and the interrupts they raise.
#include <gtest/gtest.h>

#include "io/cia_fixture.h"

using namespace cia_test;

namespace {

// One row of the underflow table. The latches, control values and mask go into the chip, and the
// last three fields are what the test expects back.
struct timer_case {
  const char *name;
  bool chip_b;
  u32 ta_latch;
  u32 tb_latch;
  u32 cra;
  u32 crb;
  u32 mask;          // ICR mask bits enabled before the start
  u32 watched_bit;   // ICR bit of the timer under test
  u32 first_ticks;   // E-clock ticks from the start to the first underflow; 0 never
  u32 period_ticks;  // ticks from there to the next one; 0 none follows
  u32 icr_read;      // ICR as read right after the first underflow
};

// A timer with latch N underflows after N + 1 ticks, so latch 9 gives 10 and latch 0 gives 1. With
// timer B counting timer A's underflows the lengths multiply: latches 4 and 2 give (4 + 1) * (2 +
// 1) = 15 ticks, and both ICR bits are set by then, hence 0x83.
const timer_case timer_cases[] = {
    {"ta_continuous_latch0", false, 0, 0xFFFF, 0x01, 0x00, 0x01, 0x01, 1, 1, 0x81},
    {"ta_one_shot_latch9", false, 9, 0xFFFF, 0x09, 0x00, 0x01, 0x01, 10, 0, 0x81},
    {"ta_continuous_unmasked", false, 0x1234, 0xFFFF, 0x01, 0x00, 0x00, 0x01, 0x1235, 0x1235, 0x01},
    {"cia_b_tb_continuous", true, 0xFFFF, 0x100, 0x00, 0x01, 0x02, 0x02, 0x101, 0x101, 0x82},
    {"cia_b_tb_one_shot", true, 0xFFFF, 3, 0x00, 0x09, 0x02, 0x02, 4, 0, 0x82},
    {"tb_counts_ta_underflows", false, 4, 2, 0x01, 0x41, 0x02, 0x02, 15, 15, 0x83},
    {"cia_b_ta_masked_by_tb_only", true, 2, 0xFFFF, 0x01, 0x00, 0x02, 0x01, 3, 3, 0x01},
    {"ta_stopped", false, 5, 0xFFFF, 0x00, 0x00, 0x01, 0x01, 0, 0, 0},
    {"ta_counts_cnt_pin", false, 5, 0xFFFF, 0x21, 0x00, 0x01, 0x01, 0, 0, 0},
    {"tb_counts_cnt_pin", false, 0xFFFF, 5, 0x00, 0x21, 0x02, 0x02, 0, 0, 0},
};

// WithParamInterface adds only the parameter. CiaMachine already brings the test base class, which
// TestWithParam would bring in a second time.
class CiaTimers : public CiaMachine, public ::testing::WithParamInterface<timer_case> {};

}  // namespace

TEST_P(CiaTimers, UnderflowAtTheRightTickWithItsInterrupt) {
  const timer_case &c = GetParam();
  cia_state &cia = c.chip_b ? cia_b : cia_a;
  const auto write = [&](u32 reg, u32 value) { c.chip_b ? write_b(reg, value) : write_a(reg, value); };
  const auto read = [&](u32 reg) { return c.chip_b ? read_b(reg) : read_a(reg); };
  const u16 request_bit = c.chip_b ? int_exter : int_ports;
  // The request is raised exactly when an enabled bit is among those set.
  const bool request = (c.icr_read & 0x80) != 0;

  // The rows leave the load bit 0x10 clear, so the counters get their start values from these
  // latch writes, which must come before the control registers.
  write(cia_talo, c.ta_latch & 0xFF);
  write(cia_tahi, c.ta_latch >> 8);
  write(cia_tblo, c.tb_latch & 0xFF);
  write(cia_tbhi, c.tb_latch >> 8);
  // Bit 7 of the written value makes the chip set the named mask bits; without it they would be
  // cleared.
  if (c.mask) write(cia_icr, 0x80 | c.mask);
  write(cia_crb, c.crb);
  write(cia_cra, c.cra);
  // The tick counts below run from clock_start, so the register writes must not have moved the
  // time.
  EXPECT_EQ(machine_time, clock_start) << "no E-clock wait after a reset";

  if (c.first_ticks == 0) {
    EXPECT_EQ(event_slots[slot_cia].armed, 0u);
    // Three times the full 16-bit range, so even a counter running from 0xFFFF would have shown
    // itself.
    run_ticks(0x30000);
    EXPECT_EQ(cia.icr, 0u);
    EXPECT_EQ(INTREQ & request_bit, 0);
    return;
  }

  run_units(c.first_ticks * eclock_units - 1);
  // Only the watched bit is tested: in the cascade row timer A has already set its own bit at tick
  // 5.
  EXPECT_EQ(cia.icr & c.watched_bit, 0u) << "one unit before the underflow";
  EXPECT_EQ(INTREQ & request_bit, 0);
  run_units(1);
  // The field is looked at directly, because a read through the register would clear it before the
  // next checks.
  EXPECT_EQ(cia.icr & c.watched_bit, c.watched_bit) << "at the underflow";
  EXPECT_EQ((INTREQ & request_bit) != 0, request);
  EXPECT_EQ(read(cia_icr), c.icr_read);
  EXPECT_EQ(cia.icr, 0u) << "the ICR read clears it";

  if (c.period_ticks) {
    // The register read above fell on an E-clock tick and cost no time, so the next period counts
    // from the underflow itself.
    run_units(c.period_ticks * eclock_units - 1);
    EXPECT_EQ(cia.icr & c.watched_bit, 0u);
    run_units(1);
    EXPECT_EQ(cia.icr & c.watched_bit, c.watched_bit) << "continuous timers go on";
  } else {
    // One-shot: reloaded from the latch and stopped.
    const u32 control = c.watched_bit == cia_icr_ta ? cia.cra : cia.crb;
    const u32 counter = c.watched_bit == cia_icr_ta ? cia.ta : cia.tb;
    const u32 latch = c.watched_bit == cia_icr_ta ? c.ta_latch : c.tb_latch;
    EXPECT_EQ(control & cia_cr_start, 0u);
    EXPECT_EQ(counter, latch);
    run_ticks(4 * c.first_ticks);
    EXPECT_EQ(cia.icr & c.watched_bit, 0u) << "a one-shot timer underflows once";
  }
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, CiaTimers, ::testing::ValuesIn(timer_cases),
                         [](const ::testing::TestParamInfo<timer_case> &info) { return std::string(info.param.name); });

TEST_F(CiaMachine, RunningCounterReadsLatchLessElapsedTicks) {
  write_a(cia_talo, 0x34);
  write_a(cia_tahi, 0x12);
  write_a(cia_cra, 0x01);
  // 0x1234 - 0x34 leaves 0x1200. A single tick too many would give 0x11FF and change both bytes.
  run_ticks(0x34);
  EXPECT_EQ(read_a(cia_tahi), 0x12u);
  EXPECT_EQ(read_a(cia_talo), 0x00u);
  run_ticks(0x100);
  EXPECT_EQ(read_a(cia_tahi), 0x11u);
}

TEST_F(CiaMachine, LoadBitReloadsTheCounterAndIsNotStored) {
  write_a(cia_talo, 100);
  write_a(cia_tahi, 0);
  write_a(cia_cra, 0x01);
  run_ticks(50);
  // Start plus load: the count begins again at 100, so the underflow comes 101 ticks from here and
  // not after the 51 that were left.
  write_a(cia_cra, 0x11);
  EXPECT_EQ(cia_a.cra, 0x01u);
  EXPECT_EQ(cia_a.ta, 100u);
  EXPECT_EQ(read_a(cia_cra), 0x01u);
  run_units(101 * eclock_units - 1);
  EXPECT_EQ(cia_a.icr, 0u);
  run_units(1);
  // The whole register is compared: no mask bit is enabled, so bit 7 stays clear.
  EXPECT_EQ(cia_a.icr, cia_icr_ta);
}

TEST_F(CiaMachine, OneShotStartsWhenTheHighLatchByteIsWritten) {
  write_a(cia_cra, 0x08);  // one-shot, stopped
  write_a(cia_talo, 2);
  EXPECT_EQ(cia_a.cra & cia_cr_start, 0u);
  write_a(cia_tahi, 0);
  EXPECT_EQ(cia_a.cra & cia_cr_start, cia_cr_start);
  EXPECT_EQ(cia_a.ta, 2u);
  run_ticks(3);
  EXPECT_EQ(cia_a.icr & cia_icr_ta, cia_icr_ta);
}

TEST_F(CiaMachine, SlotThreeFollowsTheNearestUnderflow) {
  write_a(cia_talo, 9);
  write_a(cia_tahi, 0);
  write_b(cia_tblo, 4);
  write_b(cia_tbhi, 0);
  // Both chips share one event slot. Chip A's timer alone puts it at 10 ticks, then chip B's
  // shorter one pulls it forward to 5.
  write_a(cia_cra, 0x01);
  EXPECT_EQ(event_slots[slot_cia].armed, 1u);
  EXPECT_EQ(event_slots[slot_cia].due_time, clock_start + 10 * eclock_units);
  write_b(cia_crb, 0x01);
  EXPECT_EQ(event_slots[slot_cia].due_time, clock_start + 5 * eclock_units);
  EXPECT_EQ(next_due_time, event_slots[slot_cia].due_time) << "next_due_time follows a re-arm at once";
  write_a(cia_cra, 0x00);
  write_b(cia_crb, 0x00);
  EXPECT_EQ(event_slots[slot_cia].armed, 0u);
}

namespace {
u32 probe_fired_at;
int probe_fired;
void probe_handler() {
  probe_fired_at = machine_time;
  probe_fired += 1;
  // Disarms its own slot, so that the probe counts one firing.
  event_slots[slot_blitter].armed = 0;
}
}  // namespace

TEST_F(CiaMachine, AccessOffTheEClockWaitsAndFiresWhatFallsDue) {
  write_a(cia_talo, 0);
  write_a(cia_tahi, 0);
  write_a(cia_cra, 0x01);  // underflows every tick
  read_a(cia_icr);
  run_units(1000);
  EXPECT_EQ(read_a(cia_ddra), 0u);  // on the E clock's phase of the last catch-up: no wait
  EXPECT_EQ(machine_time, clock_start + 1000);
  EXPECT_EQ(eclock_remainder, 1000u);

  probe_fired = 0;
  event_slots[slot_blitter] = event_slot{1, clock_start + 1500, clock_start, probe_handler};
  // The slot was filled in by hand, so the nearest due time has to be worked out again before the
  // wait can notice it.
  update_next_due_time();
  read_a(cia_ddra);  // off the phase: the access waits 3072 - 1000 units
  EXPECT_EQ(machine_time, clock_start + 1000 + 2072);
  EXPECT_EQ(probe_fired, 1);
  EXPECT_EQ(probe_fired_at, clock_start + 1500) << "a slot due inside the wait fires at its own time";
  EXPECT_EQ(cia_a.icr & cia_icr_ta, cia_icr_ta) << "the underflow inside the wait happened";
}

TEST_F(CiaMachine, TimerPassedByTwoUnderflowsEndsTheProgram) {
  write_a(cia_talo, 0);
  write_a(cia_tahi, 0);
  write_a(cia_cra, 0x01);
  event_slots[slot_cia].armed = 0;  // nobody keeps the timer up to date
  // Moves the clock without running any events. Three ticks have then passed a counter at 0, which
  // can account for only one: 0 + 1 >= 3 fails.
  machine_time += 3 * eclock_units;
  // The death test runs the call in a child process, so the ended program is not this one.
  EXPECT_DEATH(cia_timer_event(), "assertion \"\\(ciaata\\+1\\) >= ciaclocks\" failed: file \"src/cia\", line [0-9]+");
}
