// When a blit happens: BBUSY and the BLIT interrupt one colour clock after BLTSIZE, the wait
// while blitter DMA is off, register writes that finish a pending blit first, the
// processor's bus wait by the cycle diagram, and the copper's wait for the blitter.
#include "blitter_fixture.h"

using namespace blitter_test;

namespace {

// A one-word blit of all ones to 0x4000 (no minterm routine, so the generic loop).
void start_fill_word(u32 width = 1) {
  reg_write(r_bltcon0, 0x01FF);
  reg_write(r_bltcon1, 0);
  pointer_write(r_bltdpth, 0x4000);
  reg_write(r_bltsize, (1u << 6) | width);
}

bool busy() { return reg_read(r_dmaconr) & 0x4000; }

}  // namespace

TEST_F(BlitterTest, BusyForOneColourClockThenBlitInterrupt) {
  blitter_dma_on();
  reg_write(0x09A, 0xC040);  // INTENA: master and BLIT
  advance_clocks(37);        // anywhere on the line
  const u32 start = machine_time;
  start_fill_word();
  EXPECT_EQ(blit_start_time, start);
  EXPECT_TRUE(busy());
  EXPECT_TRUE(event_slots[slot_blitter].armed);
  EXPECT_EQ(event_slots[slot_blitter].due_time, start + 512);
  EXPECT_EQ(next_due_time, start + 512) << "the slot is seen by the run loop at once";
  advance(511);
  EXPECT_TRUE(busy());
  EXPECT_EQ(word_at(0x4000), 0);
  EXPECT_FALSE(INTREQ & int_blit);
  advance(1);
  EXPECT_FALSE(busy());
  EXPECT_EQ(word_at(0x4000), 0xFFFF);
  EXPECT_TRUE(INTREQ & int_blit);
  EXPECT_EQ(live_context.pending_levels, 0x08) << "BLIT is a level 3 request";
  EXPECT_FALSE(event_slots[slot_blitter].armed);
}

TEST_F(BlitterTest, WaitsWhileBlitterDmaIsOffAndRetriesEveryTenColourClocks) {
  for (u16 dmacon : {u16{0x8200}, u16{0x8040}}) {  // master alone, blitter alone
    SetUp();
    reg_write(r_dmacon, dmacon);
    start_fill_word();
    advance_clocks(100);
    EXPECT_TRUE(busy());
    EXPECT_EQ(word_at(0x4000), 0);
    EXPECT_FALSE(INTREQ & int_blit);
    EXPECT_TRUE(event_slots[slot_blitter].armed);
    EXPECT_EQ(event_slots[slot_blitter].due_time - machine_time, 1u * 512) << "tried at 1, 11, 21, ... clocks";
    advance_clocks(5);
    reg_write(r_dmacon, 0x8240);
    EXPECT_TRUE(busy()) << "switching DMA on does not do the blit itself";
    advance_clocks(5);
    EXPECT_TRUE(busy());
    advance_clocks(1);
    EXPECT_FALSE(busy()) << "done at the next retry, ten clocks after the last";
    EXPECT_EQ(word_at(0x4000), 0xFFFF);
    EXPECT_TRUE(INTREQ & int_blit);
    EXPECT_FALSE(event_slots[slot_blitter].armed);
  }
}

TEST_F(BlitterTest, RegisterWriteFinishesThePendingBlitFirst) {
  blitter_dma_on();
  reg_write(r_bltcon0, 0x01AA);  // C to D, C from its data register
  reg_write(r_bltcon1, 0);
  reg_write(r_bltcdat, 0x1111);
  pointer_write(r_bltdpth, 0x4000);
  reg_write(r_bltsize, (1u << 6) | 1);
  EXPECT_TRUE(busy());
  reg_write(r_bltcdat, 0x2222);
  EXPECT_FALSE(busy());
  EXPECT_EQ(word_at(0x4000), 0x1111) << "the blit used the C data it was started with";
  EXPECT_EQ(blit_info.c_data, 0x2222);
  EXPECT_TRUE(INTREQ & int_blit);
  EXPECT_FALSE(event_slots[slot_blitter].armed);
  // Nothing further happens at the old due time.
  INTREQ = 0;
  advance_clocks(2);
  EXPECT_FALSE(INTREQ & int_blit);
}

TEST_F(BlitterTest, WritesThatLeaveAPendingBlitAlone) {
  blitter_dma_on();
  start_fill_word();
  // BLTCON0L, BLTSIZV, BLTSIZH have no effect at all; the copper-danger and spare offsets
  // are not blitter registers.
  for (u32 offset : {0x05Au, 0x05Cu, 0x05Eu, 0x068u, 0x076u}) {
    reg_write(offset, 0xFFFF);
    EXPECT_TRUE(busy()) << std::hex << offset;
  }
  // Reads do not finish it either.
  reg_read(r_dmaconr);
  EXPECT_TRUE(busy());
}

TEST_F(BlitterTest, ModuloWriteFinishesTheBlitUnlessTheClockIsBeforeItsStart) {
  blitter_dma_on();
  // Two rows of one word; the D modulo written right after BLTSIZE comes too late for it.
  reg_write(r_bltcon0, 0x01FF);
  reg_write(r_bltdmod, 0);
  pointer_write(r_bltdpth, 0x4000);
  reg_write(r_bltsize, (2u << 6) | 1);
  reg_write(r_bltdmod, 2);
  EXPECT_FALSE(busy());
  EXPECT_EQ(word_at(0x4000), 0xFFFF);
  EXPECT_EQ(word_at(0x4002), 0xFFFF);
  EXPECT_EQ(word_at(0x4004), 0);

  // The clock wraps: a start shortly before the wrap is still before a clock shortly after.
  struct clock_case {
    u32 start, now;
    bool finished;
  };
  for (const clock_case &c : {clock_case{0xFFFFFF00u, 0x00000100u, true}, clock_case{0x00000100u, 0xFFFFFF00u, false},
                              clock_case{0x80000000u, 0x80000000u, true}, clock_case{0x10000u, 0x0FE00u, false}}) {
    start_fill_word();
    blit_start_time = c.start;
    machine_time = c.now;
    reg_write(r_bltamod, 0);
    EXPECT_EQ(!busy(), c.finished) << std::hex << c.start << " " << c.now;
    // Any other register write finishes it whatever the clock says.
    reg_write(r_bltafwm, 0xFFFF);
    EXPECT_FALSE(busy());
  }
}

TEST_F(BlitterTest, SizeWrittenWhilePendingCompletesTheFirstOrReplacesItWhenDmaIsOff) {
  blitter_dma_on();
  start_fill_word();
  reg_write(r_bltsize, (1u << 6) | 1);  // the first one is done, the second starts past it
  advance_clocks(1);
  EXPECT_EQ(word_at(0x4000), 0xFFFF);
  EXPECT_EQ(word_at(0x4002), 0xFFFF);
  EXPECT_EQ(word_at(0x4004), 0);

  SetUp();
  reg_write(r_dmacon, 0x8200);
  start_fill_word();
  reg_write(r_bltsize, (1u << 6) | 3);  // DMA off: the new size replaces the pending blit
  reg_write(r_dmacon, 0x8040);
  advance_clocks(11);
  EXPECT_FALSE(busy());
  EXPECT_EQ(word_at(0x4000), 0xFFFF);
  EXPECT_EQ(word_at(0x4004), 0xFFFF);
  EXPECT_EQ(word_at(0x4006), 0);
  EXPECT_EQ(BLTDPT, 0x4006u);
}

TEST_F(BlitterTest, ResetLeavesNoBlitPending) {
  reg_write(r_dmacon, 0x8200);
  start_fill_word();
  EXPECT_TRUE(busy());
  reset_events_and_memory();
  chipset_reset();
  EXPECT_FALSE(busy());
  EXPECT_FALSE(event_slots[slot_blitter].armed);
}

// --- The processor held off the bus ---

struct stall_case {
  u32 row, position, elapsed;
  u32 result, position_after;
};

class BlitterStallTest : public BlitterTest, public ::testing::WithParamInterface<stall_case> {};

TEST_P(BlitterStallTest, CycleDiagramGivesTheWait) {
  const stall_case &c = GetParam();
  DMACON = dma_master | dma_blitter | dma_blitter_priority;
  cpu_service_flags = service_blitter_bus;
  blit_state = 1;
  blit_diagram_row = c.row;
  blit_start_time = 0xFFFFF000u;  // the elapsed time is an unsigned distance over the wrap
  blit_stall_position = c.position;
  machine_time = blit_start_time + c.elapsed * 512 + 300;
  EXPECT_EQ(blit_cpu_stall_cycles(), c.result);
  EXPECT_EQ(blit_stall_position, c.position_after);
}

const stall_case stall_cases[] = {
    {15, 0, 3, 3, 3},  // A B C D: the lead-in's three channel cycles
    {15, 3, 5, 0, 4},  // then its free cycle goes to the processor
    {15, 4, 8, 4, 8},  // the repeated part has no free cycle
    {15, 4, 4, 0, 4},  // nothing elapsed beyond the position
    {15, 6, 2, 0, 6},
    {1, 0, 4, 0, 2},   // D: one cycle for D, then a free one
    {0, 0, 2, 0, 1},   // no channels: every cycle free
    {10, 0, 5, 5, 5},  // A C: never free
    {7, 0, 2, 2, 2},   // B C D: lead-in 2 3 0, repeated 0 2 3 4
    {7, 2, 9, 0, 3},
    {7, 3, 9, 0, 4},
    {7, 4, 9, 0, 8},
    {12, 0, 2, 2, 2},  // A B: lead-in 1 2, repeated 0 1 2
    {12, 0, 9, 0, 3},
    {12, 3, 5, 2, 5},
};

INSTANTIATE_TEST_SUITE_P(Diagram, BlitterStallTest, ::testing::ValuesIn(stall_cases));

TEST_F(BlitterTest, NoWaitWithoutTheBusHoldOrWithoutBlitterDma) {
  DMACON = dma_master | dma_blitter | dma_blitter_priority;
  blit_state = 1;
  blit_diagram_row = 15;
  blit_start_time = machine_time - 3 * 512;
  blit_stall_position = 0;
  cpu_service_flags = 0;
  EXPECT_EQ(blit_cpu_stall_cycles(), 0u);
  cpu_service_flags = service_blitter_bus;
  DMACON = dma_master | dma_blitter_priority;
  EXPECT_EQ(blit_cpu_stall_cycles(), 0u);
  DMACON = dma_master | dma_blitter | dma_blitter_priority;
  blit_state = 0;
  EXPECT_EQ(blit_cpu_stall_cycles(), 0u);
  EXPECT_EQ(blit_stall_position, 0u);
  blit_state = 1;
  EXPECT_EQ(blit_cpu_stall_cycles(), 3u);
}

TEST_F(BlitterTest, WithPriorityTheProcessorWaitsUntilTheBlitIsDone) {
  reg_write(r_dmacon, 0x8640);  // master, blitter, BLTPRI
  live_context.exec_state = es_running;
  slice_cycles_left = 100;
  start_fill_word();
  EXPECT_EQ(slice_cycles_left, 0) << "the running slice ends";
  EXPECT_TRUE(cpu_service_flags & service_blitter_bus);
  live_context.exec_state = 0;
  const u32 before = machine_time;
  EXPECT_EQ(service_cpu_requests(100000), 0);
  EXPECT_EQ(machine_time - before, 512u) << "held for the one colour clock of the blit";
  EXPECT_FALSE(busy());
  EXPECT_EQ(word_at(0x4000), 0xFFFF);
  EXPECT_FALSE(cpu_service_flags & service_blitter_bus);

  // Without BLTPRI the processor is not held.
  reg_write(r_dmacon, 0x0400);
  live_context.exec_state = es_running;
  slice_cycles_left = 100;
  start_fill_word();
  EXPECT_EQ(slice_cycles_left, 100);
  EXPECT_FALSE(cpu_service_flags & service_blitter_bus);
  live_context.exec_state = 0;
  // BLTPRI switched on while the blit is pending holds the bus from then on.
  reg_write(r_dmacon, 0x8400);
  EXPECT_TRUE(cpu_service_flags & service_blitter_bus);
  advance_clocks(1);
  EXPECT_FALSE(cpu_service_flags & service_blitter_bus);
  EXPECT_FALSE(busy());
}

// --- The copper waiting for the blitter ---

TEST_F(BlitterTest, CopperWaitingForTheBlitterResumesWhenTheBlitEnds) {
  // WAIT for line 10, position 0x20, with the blitter-finish bit clear; then COPER.
  put_words(0x1000, {0x0A21, 0x7FFE, 0x009C, 0x8010, 0xFFFF, 0xFFFE});
  reg_write(r_dmacon, 0x8200);  // master on, blitter DMA still off
  start_fill_word();
  reg_write(0x080, 0);
  reg_write(0x082, 0x1000);
  reg_write(r_dmacon, 0x8080);  // copper on
  while (line_number < 11) advance_clocks(10);
  EXPECT_EQ(copper_state, copper_wait_blitter);
  EXPECT_FALSE(INTREQ & int_coper);
  EXPECT_TRUE(busy());
  reg_write(r_dmacon, 0x8040);  // blitter DMA on: the blit comes within ten colour clocks
  for (int i = 0; i < 10 && busy(); i++) advance_clocks(1);
  EXPECT_FALSE(busy());
  EXPECT_EQ(word_at(0x4000), 0xFFFF);
  EXPECT_NE(copper_state, copper_wait_blitter);
  advance_clocks(12);
  EXPECT_TRUE(INTREQ & int_coper) << "the MOVE after the WAIT ran";
  EXPECT_EQ(line_number, 11);
}

TEST_F(BlitterTest, CopperWaitWithTheFinishBitSetDoesNotWaitForTheBlitter) {
  put_words(0x1000, {0x0A21, 0xFFFE, 0x009C, 0x8010, 0xFFFF, 0xFFFE});
  reg_write(r_dmacon, 0x8200);
  start_fill_word();
  reg_write(0x080, 0);
  reg_write(0x082, 0x1000);
  reg_write(r_dmacon, 0x8080);
  while (line_number < 11) advance_clocks(10);
  EXPECT_TRUE(busy());
  EXPECT_TRUE(INTREQ & int_coper);
}
