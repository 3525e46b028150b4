// The machine clock and the event slots: start state, firing order at one moment, and due
// times across the wrap of the 32-bit clock.
#include <vector>

#include "chipset/audio.h"
#include "chipset/blitter.h"
#include "chipset_fixture.h"
#include "cia/cia.h"
#include "io/floppy.h"

namespace {

std::vector<int> fired;

template <int Slot>
void record() {
  fired.push_back(Slot);
  event_slots[Slot].armed = 0;
}

void arm(unsigned slot, u32 due, void (*handler)()) {
  event_slots[slot].armed = 1;
  event_slots[slot].due_time = due;
  event_slots[slot].base_time = machine_time;
  event_slots[slot].handler = handler;
}

// Slot 2's handler arms slot 4 (later in the order) and slot 1 (earlier) for this moment.
void arm_others_now() {
  fired.push_back(2);
  event_slots[2].armed = 0;
  arm(4, machine_time, record<4>);
  arm(1, machine_time, record<1>);
}

class EventSlotTest : public ChipsetTest {
 protected:
  void SetUp() override {
    ChipsetTest::SetUp();
    fired.clear();
  }
};

TEST_F(EventSlotTest, StartState) {
  for (unsigned i = 1; i < event_slot_count; i++) event_slots[i].due_time = 0x1234 + i;
  init_event_slots();
  EXPECT_EQ(machine_time, 0u);
  EXPECT_EQ(next_due_time, 116224u);
  EXPECT_EQ(event_slots[0].armed, 1u);
  EXPECT_EQ(event_slots[0].due_time, 116224u);
  EXPECT_EQ(event_slots[0].base_time, 0u);
  void (*const handlers[])() = {line_end_event, copper_event,  audio_event,
                                cia_timer_event, blitter_event, disk_event};
  for (unsigned i = 0; i < event_slot_count; i++) EXPECT_EQ(event_slots[i].handler, handlers[i]) << i;
  for (unsigned i = 1; i < event_slot_count; i++) {
    EXPECT_EQ(event_slots[i].armed, 0u) << i;
    EXPECT_EQ(event_slots[i].due_time, 0x1234 + i) << "due time kept";
  }
}

TEST_F(EventSlotTest, LineEndFiresEveryLine) {
  for (int n = 1; n <= 3; n++) {
    advance(116223);
    EXPECT_EQ(line_number, n - 1);
    advance(1);
    EXPECT_EQ(line_number, n);
    EXPECT_EQ(event_slots[0].base_time, 116224u * n);
    EXPECT_EQ(hpos(), 0u);
  }
  advance(100 * 512);
  EXPECT_EQ(hpos(), 100u);
}

TEST_F(EventSlotTest, SlotsDueAtOneMomentFireInSlotOrder) {
  const u32 t = machine_time + 5000;
  arm(5, t, record<5>);
  arm(3, t, record<3>);
  arm(2, t, arm_others_now);
  update_next_due_time();
  ASSERT_EQ(next_due_time, t);
  advance(4999);
  EXPECT_TRUE(fired.empty());
  advance(1);
  // 4 was armed by 2 for the same moment and fires in the same pass; 1 comes in a new pass.
  EXPECT_EQ(fired, (std::vector<int>{2, 3, 4, 5, 1}));
  EXPECT_EQ(machine_time, t);
}

TEST_F(EventSlotTest, DueTimesAcrossTheClockWrap) {
  const u32 start = 0xFFFFF000u;
  machine_time = start;
  event_slots[0].base_time = start;
  event_slots[0].due_time = start + line_units;  // wraps to a small value
  arm(3, start + 0x2000, record<3>);             // 0x1000 after the wrap
  update_next_due_time();
  EXPECT_EQ(next_due_time, 0x1000u);
  advance(0x1FFF);
  EXPECT_TRUE(fired.empty());
  advance(1);
  EXPECT_EQ(fired, std::vector<int>{3});
  EXPECT_EQ(machine_time, 0x1000u);
  advance(line_units - 0x2000);
  EXPECT_EQ(line_number, 1);
  EXPECT_EQ(event_slots[0].base_time, start + line_units);
}

TEST_F(EventSlotTest, SlotArmedOneUnitBehindComesAfterAFullWrap) {
  const u32 t0 = machine_time;
  arm(2, t0 - 1, record<2>);
  update_next_due_time();
  EXPECT_EQ(next_due_time, event_slots[0].due_time);
  // 2^32 - 2 units: about 36,954 lines and 118 frames of line ends, without slot 2.
  advance_machine_time(0xFFFFFFFEu);
  EXPECT_TRUE(fired.empty());
  advance_machine_time(1);
  EXPECT_EQ(fired, std::vector<int>{2});
  EXPECT_EQ(machine_time, t0 - 1);
}

TEST_F(EventSlotTest, CopperEventNeverStaysArmed) {
  copper_active = 0;  // whatever state the copper is in
  arm(1, machine_time + 1000, copper_event);
  update_next_due_time();
  advance_machine_time(1000);
  EXPECT_EQ(event_slots[1].armed, 0u);
  EXPECT_TRUE(cpu_service_flags & service_copper);
  EXPECT_EQ(next_due_time, event_slots[0].due_time);
}

}  // namespace
