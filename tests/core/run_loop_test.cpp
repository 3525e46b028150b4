// The machine clock's advance over the event slots, the request server and the speed
// setting.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "chipset/chipset.h"
#include "core/machine.h"
#include "cpu/core.h"

namespace {

std::vector<int> fired;
std::vector<u32> fired_at;

void disarm_all() {
  for (event_slot &s : event_slots) s = event_slot{0, 0, 0, nullptr};
}

// A slot handler that records its slot and the clock, and disarms itself.
template <int Slot>
void record_and_disarm() {
  fired.push_back(Slot);
  fired_at.push_back(machine_time);
  event_slots[Slot].armed = 0;
}

void arm(int slot, u32 due, void (*handler)()) { event_slots[slot] = event_slot{1, due, machine_time, handler}; }

class AdvanceMachineTime : public ::testing::Test {
 protected:
  void SetUp() override {
    disarm_all();
    fired.clear();
    fired_at.clear();
  }
  void TearDown() override {
    disarm_all();
    machine_time = 0;
    next_due_time = 0xFFFFFFFF;
  }
};

TEST_F(AdvanceMachineTime, SlotsDueAtOneMomentFireInSlotOrder) {
  machine_time = 1000;
  arm(4, 5000, record_and_disarm<4>);
  arm(1, 5000, record_and_disarm<1>);
  arm(3, 5000, record_and_disarm<3>);
  arm(5, 5001, record_and_disarm<5>);
  next_due_time = 5000;
  advance_machine_time(4000);
  EXPECT_EQ(fired, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(fired_at, (std::vector<u32>{5000, 5000, 5000}));
  EXPECT_EQ(machine_time, 5000u);
  EXPECT_EQ(next_due_time, 5001u);
}

// Slot 1 arms slot 4 for the same moment: it fires in the same pass. Slot 3 arms slot 2
// for the same moment: slot 2's turn has passed, so it fires in the next pass.
void slot1_arms_4() {
  record_and_disarm<1>();
  arm(4, machine_time, record_and_disarm<4>);
}
void slot3_arms_2() {
  record_and_disarm<3>();
  arm(2, machine_time, record_and_disarm<2>);
}

TEST_F(AdvanceMachineTime, SlotsArmedForTheSameMomentFireInThisPassOrTheNext) {
  machine_time = 0;
  arm(1, 300, slot1_arms_4);
  arm(3, 300, slot3_arms_2);
  next_due_time = 300;
  advance_machine_time(500);
  EXPECT_EQ(fired, (std::vector<int>{1, 3, 4, 2}));
  EXPECT_EQ(fired_at, (std::vector<u32>{300, 300, 300, 300}));
  EXPECT_EQ(machine_time, 500u);
}

void rearm_every_100() {
  fired.push_back(0);
  fired_at.push_back(machine_time);
  event_slots[0].due_time = machine_time + 100;
}

TEST_F(AdvanceMachineTime, ClockStopsAtEveryDueTimeOnTheWay) {
  struct row {
    u32 start;
    u32 first_due;
    u32 n;
    std::vector<u32> fires;
    u32 end;
  };
  const row rows[] = {
      {0, 100, 1000, {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}, 1000},
      {0, 100, 99, {}, 99},
      {0, 100, 100, {100}, 100},
      // Across the wrap of the 32-bit clock.
      {0xFFFFFF00, 0xFFFFFFC0, 0x180, {0xFFFFFFC0, 0x24}, 0x80},
      {0xFFFFFFF0, 0x00000010, 0x40, {0x10}, 0x30},
      {0xFFFFFF9C, 0x00000000, 0x64, {0}, 0},
  };
  for (const row &r : rows) {
    SetUp();
    machine_time = r.start;
    arm(0, r.first_due, rearm_every_100);
    next_due_time = r.first_due;
    advance_machine_time(r.n);
    EXPECT_EQ(fired_at, r.fires) << std::hex << r.start << " " << r.n;
    EXPECT_EQ(machine_time, r.end) << std::hex << r.start << " " << r.n;
    // The nearest due time lies ahead by an unsigned distance of at most one period.
    EXPECT_GT(next_due_time - machine_time, 0u);
    EXPECT_LE(next_due_time - machine_time, 100u);
  }
}

TEST_F(AdvanceMachineTime, NothingArmedPutsTheNextDueTimeAWrapAhead) {
  machine_time = 0x10;
  arm(2, 0x50, record_and_disarm<2>);
  next_due_time = 0x50;
  advance_machine_time(0x40);
  EXPECT_EQ(fired, (std::vector<int>{2}));
  EXPECT_EQ(next_due_time, machine_time - 1);
  for (int shift : {6, 7, 8, 9}) EXPECT_EQ((next_due_time - machine_time) >> shift, 0xFFFFFFFFu >> shift);
}

// --- The request server ---

class ServiceCpuRequests : public AdvanceMachineTime {
 protected:
  void SetUp() override {
    AdvanceMachineTime::SetUp();
    machine_time = 0;
    next_due_time = 0xFFFFFFFF;
    cpu_service_flags = 0;
    deferred_irq_levels = 0;
    saved_ = live_context;
  }
  void TearDown() override {
    live_context = saved_;
    cpu_service_flags = 0;
    deferred_irq_levels = 0;
    AdvanceMachineTime::TearDown();
  }
  cpu_context saved_;
};

TEST_F(ServiceCpuRequests, ParkedLevelsJoinThePendingSetAndTheLeaveBitIsTakenOnce) {
  struct row {
    u32 flags;
    u32 deferred;
    u8 pending;
    u16 state;
    u16 sr;
    int result;
    u32 flags_after;
    u8 pending_after;
    u16 state_after;
  };
  const row rows[] = {
      {0x10, 0, 0x04, 0x98, 0x2000, 1, 0, 0x04, 0x98},
      {0x00, 0, 0x04, 0x98, 0x2000, 0, 0, 0x04, 0x98},
      // Bit 0 of the old set stays, the rest is replaced by the parked levels; the trace bits
      // are cleared, and the stopped bit when a parked level is above the mask.
      {0x00, 0x20, 0x05, 0xD9, 0x2000, 0, 0, 0x21, 0x41},
      {0x10, 0x08, 0x02, 0x80, 0x2000, 1, 0, 0x08, 0x00},
      {0x00, 0x08, 0x00, 0x98, 0x2700, 0, 0, 0x08, 0x80},  // STOP #$2700 ran after the parking
      {0x00, 0x18, 0x00, 0x80, 0x2300, 0, 0, 0x18, 0x00},
      {0x1000, 0, 0, 0, 0x2000, 0, 0x1000, 0, 0},
  };
  for (const row &r : rows) {
    cpu_service_flags = r.flags;
    deferred_irq_levels = r.deferred;
    live_context.pending_levels = r.pending;
    live_context.exec_state = r.state;
    live_context.sr = r.sr;
    EXPECT_EQ(service_cpu_requests(0), r.result) << std::hex << r.flags << " " << r.deferred;
    EXPECT_EQ(cpu_service_flags, r.flags_after);
    EXPECT_EQ(deferred_irq_levels, 0u);
    EXPECT_EQ(live_context.pending_levels, r.pending_after) << std::hex << r.deferred;
    EXPECT_EQ(live_context.exec_state, r.state_after) << std::hex << r.deferred;
  }
}

TEST_F(ServiceCpuRequests, BlitterHoldingTheBusAdvancesTheClockByTheBudget) {
  // With no blit in progress the blitter owes no stall cycles, so each turn costs the
  // budget 1024 units and moves the clock by 512; a budget left below 512 ends the wait.
  struct row {
    s32 budget;
    u32 advanced;
  };
  const row rows[] = {{0, 0}, {-5, 0}, {1, 512}, {1535, 512}, {1536, 1024}, {4096, 2048}, {4600, 2048}};
  for (const row &r : rows) {
    machine_time = 0;
    next_due_time = 0xFFFFFFFF;
    cpu_service_flags = service_blitter_bus;
    EXPECT_EQ(service_cpu_requests(r.budget), 0);
    EXPECT_EQ(machine_time, r.advanced) << r.budget;
    EXPECT_EQ(cpu_service_flags, service_blitter_bus);
  }
}

// --- Speed settings ---

struct speed_case {
  int speed;
  int shift;
  u32 scale_bits;
  int table;
};

// Lines a frame of 312 lines visits, following the table from line 0.
std::vector<int> visited_lines() {
  std::vector<int> lines;
  for (int line = 0; line < 312; line = next_line_table[line]) lines.push_back(line);
  return lines;
}

std::vector<int> lines_of(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> v;
  for (auto [first, last] : runs)
    for (int l = first; l <= last; l++) v.push_back(l);
  return v;
}

TEST(ApplyCpuSpeed, EachSettingGivesItsShiftScaleAndLineTable) {
  const speed_case cases[] = {
      {0, 8, 0x3F800000, 1}, {1, 7, 0x3F800000, 1}, {2, 8, 0x3F955555, 2}, {3, 7, 0x3F955555, 2},
      {4, 7, 0x3FAAAAAB, 3}, {5, 6, 0x3FAAAAAB, 3}, {6, 9, 0x3FEE147B, 2},
      {-1, 8, 0x3F800000, 1}, {7, 8, 0x3F800000, 1},  // outside 0 to 6: as 0
  };
  const std::vector<int> frame[4] = {
      {},
      lines_of({{0, 311}}),
      lines_of({{0, 0}, {4, 5}, {20, 280}, {306, 311}}),
      lines_of({{0, 0}, {4, 5}, {40, 280}}),
  };
  for (const speed_case &c : cases) {
    cpu_speed = c.speed;
    apply_cpu_speed();
    EXPECT_EQ(slice_shift, c.shift) << c.speed;
    EXPECT_EQ(std::bit_cast<u32>(cycle_scale), c.scale_bits) << c.speed;
    EXPECT_EQ(visited_lines(), frame[c.table]) << c.speed;
    EXPECT_EQ(next_line_table[511], 0) << c.speed;
  }
  EXPECT_EQ(frame[2].size(), 270u);
  EXPECT_EQ(frame[3].size(), 244u);
  cpu_speed = 5;
}

TEST(ApplyCpuSpeed, TableThreeKeepsTheEntriesBeyondTheFrame) {
  struct row {
    int before;
    int entry_400;  // what the earlier setting left at entry 400
  };
  for (const row &r : {row{0, 401}, row{6, 510}, row{2, 510}}) {
    for (int speed : {4, 5}) {
      cpu_speed = r.before;
      apply_cpu_speed();
      cpu_speed = speed;
      apply_cpu_speed();
      EXPECT_EQ(next_line_table[400], r.entry_400) << r.before << " then " << speed;
      EXPECT_EQ(next_line_table[311], 510);
      EXPECT_EQ(next_line_table[312], r.before == 0 ? 313 : 510);
      EXPECT_EQ(next_line_table[511], 0);
    }
  }
  // Every other setting writes the whole table.
  cpu_speed = 2;
  apply_cpu_speed();
  EXPECT_EQ(next_line_table[400], 510);
  cpu_speed = 0;
  apply_cpu_speed();
  EXPECT_EQ(next_line_table[400], 401);
  EXPECT_EQ(next_line_table[510], 511);
  cpu_speed = 5;
  apply_cpu_speed();
}

}  // namespace
