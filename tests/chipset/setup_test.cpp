// The chipset's set-up tables and its reset.
#include <vector>

#include "chipset_fixture.h"

namespace {

// Expected start of one row of dma_cycle_table. The rows listed run to 8, 4 and 2 entries for
// resolutions 0, 1 and 2. An empty row means that all 32 entries compared are -1, as for 5 planes
// at resolution 1.
struct dma_row_case {
  int resolution;
  int planes;
  std::vector<int> row;  // the first entries; all later ones are -1
};

TEST(DmaCycleTable, Rows) {
  const dma_row_case cases[] = {
      {0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 1, {0, 0, 0, 0, 0, 0, 0, 1}},
      {0, 4, {0, 1, 0, 1, 0, 1, 0, 1}},
      {0, 5, {0, 1, 0, 1, 0, 1, 1, 1}},
      {0, 8, {1, 1, 1, 1, 1, 1, 1, 1}},
      {1, 2, {0, 1, 0, 1}},
      {1, 4, {1, 1, 1, 1}},
      {1, 5, {}},
      {2, 1, {0, 1}},
      {2, 2, {1, 1}},
      {2, 3, {}},
  };
  chipset_setup();
  for (const dma_row_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "resolution " << c.resolution << ", " << c.planes << " planes");
    for (std::size_t k = 0; k < 32; k++)
      EXPECT_EQ(dma_cycle_table[c.resolution][c.planes][k], k < c.row.size() ? c.row[k] : -1) << "slot " << k;
  }
}

TEST(PlaneSpread, BitSevenMinusJGoesToBitTwoJ) {
  chipset_setup();
  for (u32 i = 0; i < 256; i++) {
    u32 expected = 0;
    // For i = 0x80 only j = 0 finds a set bit and gives 1; for i = 0x01 only j = 7 does and gives
    // bit 14, 0x4000, which is 0x8000 in the odd table.
    for (u32 j = 0; j < 8; j++) expected |= ((i >> (7 - j)) & 1) << (2 * j);
    ASSERT_EQ(plane_spread_even[i], expected) << i;
    ASSERT_EQ(plane_spread_odd[i], expected << 1) << i;
  }
  EXPECT_EQ(plane_spread_even[0x80], 1u);
  EXPECT_EQ(plane_spread_even[0xFF], 0x5555u);
}

class ChipsetResetTest : public ChipsetTest {};

TEST_F(ChipsetResetTest, PowerOnState) {
  // The values set here differ from what a reset leaves or have to survive it, so a field wrongly
  // skipped or wrongly cleared shows up.
  INTENA = 0x4020;
  DMACON = 0x0280;
  COPCON = 2;
  INTREQ = 0x0028;
  COP1LC = 0x1000;
  copper_state = copper_wait_position;
  line_number = 100;
  long_frame = 0x8000;
  disk_check_countdown = 3;
  cpu_service_flags = service_copper | service_leave_slice | service_blitter_bus;
  machine_time = 12345;
  chipset_reset();
  EXPECT_EQ(INTENA, 0);
  EXPECT_EQ(DMACON, 0);
  EXPECT_EQ(COPCON, 0);
  EXPECT_EQ(INTREQ, 0x0028) << "requests survive a reset";
  EXPECT_EQ(COP1LC, 0x1000u);
  EXPECT_EQ(copper_state, copper_stopped);
  EXPECT_EQ(line_number, 0);
  EXPECT_EQ(long_frame, 0);
  EXPECT_EQ(disk_check_countdown, 0);
  // Of the three flags set above, only the request to leave the slice outlives the reset.
  EXPECT_EQ(cpu_service_flags, service_leave_slice);
  EXPECT_EQ(machine_time, 0u);
  EXPECT_EQ(line_length, 227);
  EXPECT_EQ(lines_per_frame, 312);
}

}  // namespace
