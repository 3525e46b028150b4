// The custom register bank: widths and byte lanes, the beam registers, registers without a
// read function, DMACON, the mouse and pot registers, and the register classes.
#include <climits>

#include "chipset/blitter.h"
#include "chipset/display.h"
#include "chipset_fixture.h"
#include "host/host_input.h"

namespace {

// Drives the register bank through byte, word and long accesses and checks the chip globals behind
// it, with no processor or copper list involved. A test usually writes a register or sets a global
// such as blit_state or mouse_button, then reads back through the bank, so decoding, masking and
// side effects are covered together. Reads can change state too: they may alter the bus word, the
// mouse counters or the pot counter, so the order and number of reads within a test matter.
class CustomRegsTest : public ChipsetTest {
 protected:
  // These globals outlive a test, so they are cleared here, which also covers a test that a failed
  // ASSERT ends early.
  void TearDown() override {
    blit_state = 0;
    for (int &b : mouse_button) b = 0;
    ChipsetTest::TearDown();
  }
};

TEST_F(CustomRegsTest, ByteWritesFillBothHalvesAndWidthsKeepTheirLowBits) {
  bank_access_flags = 0;
  // A byte is copied into both halves of the word whichever address is used: 0x12 becomes 0x1212
  // and 0x34 becomes 0x3434.
  custom_io_write_byte(0xDFF080, 0x12);  // COP1LCH, even address
  custom_io_write_byte(0xDFF083, 0x34);  // COP1LCL, odd address
  EXPECT_EQ(COP1LC, 0x12123434u);
  custom_io_write_byte(0xDFF080, 0xABCD56);  // bits above the byte are not data
  EXPECT_EQ(COP1LC >> 16, 0x5656u);
  custom_io_write_word(0xDFF084, 0x12345678);  // COP2LCH
  EXPECT_EQ(COP2LC >> 16, 0x5678u);
  custom_io_write_long(0xDFF084, 0x00041001);  // COP2LCH then COP2LCL (bit 0 dropped)
  EXPECT_EQ(COP2LC, 0x00041000u);
  // The flags were zeroed at the top, so writes alone leave 2 and the first read adds 1.
  EXPECT_EQ(bank_access_flags, 2u);
  custom_io_read_word(0xDFF01C);
  EXPECT_EQ(bank_access_flags, 3u);
}

TEST_F(CustomRegsTest, RegisterBlockRepeatsThroughTheBank) {
  // Only the low nine address bits pick the register: 0xC7F09A gives 0x09A and 0xD1E01C gives
  // 0x01C.
  custom_io_write_word(0xC7F09A, 0xC020);  // INTENA seen at another mirror
  EXPECT_EQ(INTENA, 0x4020);
  EXPECT_EQ(custom_io_read_word(0xD1E01C), 0x4020u);
}

TEST_F(CustomRegsTest, BeamRegisters) {
  to_line(0x123);
  advance_to_hpos(0x45);
  EXPECT_EQ(custom_io_read_word(0xDFF006), 0x2345u);
  EXPECT_EQ(custom_io_read_byte(0xDFF006), 0x23u) << "line AND 0xFF";
  EXPECT_EQ(custom_io_read_byte(0xDFF007), 0x45u) << "hpos";
  long_frame = 0x8000;
  EXPECT_EQ(custom_io_read_long(0xDFF004), 0x80012345u) << "VPOSR then VHPOSR, one beam position";
}

TEST_F(CustomRegsTest, RegisterWithoutReadFunctionTakesTheLastBusWord) {
  reg_write(0x09A, 0x0000);  // puts 0x0000 on the bus
  custom_bus_value = 0x8204;
  // The read acts as a write of the bus word and leaves 0xFFFF behind, so a second read returns
  // 0xFFFF and stores that, masked to 0xFF0E.
  EXPECT_EQ(reg_read(0x100), 0x8204u);  // BPLCON0 gets the bus word
  EXPECT_EQ(BPLCON0, 0x8204 & 0xFF0E);
  EXPECT_EQ(custom_bus_value, 0xFFFF);
  EXPECT_EQ(reg_read(0x100), 0xFFFFu);
  EXPECT_EQ(BPLCON0, 0xFF0E);

  reg_write(0x100, 0x1200);
  EXPECT_EQ(reg_read(0x18A), 0xFFFFu);  // COLOR05: 0xFFFF, nothing written
  EXPECT_EQ(BPLCON0, 0x1200);
  EXPECT_EQ(custom_bus_value, 0xFFFF);
  reg_write(0x09A, 0xC008);
  EXPECT_EQ(reg_read(0x01C), 0x4008u);
  EXPECT_EQ(custom_bus_value, 0x4008) << "a readable register puts its value on the bus";
}

TEST_F(CustomRegsTest, DmaconSetClearAndReadBack) {
  reg_write(0x096, 0x8000);
  EXPECT_EQ(DMACON, 0);
  reg_write(0x096, 0xFFFF);
  EXPECT_EQ(DMACON, 0x1FFF) << "bits 13 to 15 are not stored";
  // With bit 15 clear the given bits are removed: 0x1FFF without 0x0600 is 0x19FF.
  reg_write(0x096, 0x0600);
  EXPECT_EQ(DMACON, 0x19FF);
  blit_state = 1;
  EXPECT_EQ(reg_read(0x002), 0x19FFu | 0x4000u);
}

TEST_F(CustomRegsTest, DmaconWriteRecomputesTheNextDueTime) {
  next_due_time = machine_time + 5;  // stale
  // This write changes no DMA bit, so the due time must be recomputed even then.
  reg_write(0x096, 0x8000);
  EXPECT_EQ(next_due_time, event_slots[slot_line_end].due_time);
}

TEST_F(CustomRegsTest, BlitterPriorityTakesTheBusOnlyWithBlitterDma) {
  blit_state = 1;
  // Sets 0x0400 (priority), 0x0200 (master enable) and 0x0040 (blitter) together; dropping 0x0040
  // alone must release the bus.
  reg_write(0x096, 0x8640);
  EXPECT_TRUE(cpu_service_flags & service_blitter_bus);
  reg_write(0x096, 0x0040);
  EXPECT_FALSE(cpu_service_flags & service_blitter_bus);
  reg_write(0x096, 0x0400);
  reg_write(0x096, 0x8400);  // BLTEN now off: no bus taken
  EXPECT_FALSE(cpu_service_flags & service_blitter_bus);
}

TEST_F(CustomRegsTest, JoytestAndMouseCounters) {
  reg_write(0x036, 0xFFFF);
  EXPECT_EQ(joy0_counter_x, 0xFC);
  EXPECT_EQ(joy0_counter_y, 0xFC);
  mouse_last_x = mouse_count_x = 0;
  mouse_last_y = mouse_count_y = 0;
  EXPECT_EQ(reg_read(0x00A), 0xFCFCu);

  reg_write(0x036, 0);
  // One read moves a counter by at most 127: 300 gives 0x7F, and -5 gives 0xFB.
  mouse_count_x = 300;  // more than one read can take
  mouse_count_y = -5;
  EXPECT_EQ(reg_read(0x00A), 0xFB7Fu);
  // The drop of 200 is limited to -127. The result is 0 only because the first read discarded its
  // excess; carrying it over would give 100.
  mouse_count_x = 300 - 200;
  EXPECT_EQ(reg_read(0x00A) & 0xFF, 0u) << "127 - 127";
}

TEST_F(CustomRegsTest, MouseCountersKeepOnlyWhatTheRegisterShows) {
  // Starting 10 below INT_MAX makes the first step of 100 wrap, so the movement must be taken as a
  // wrapping difference. The addition is unsigned because signed overflow is undefined.
  mouse_last_x = mouse_count_x = INT_MAX - 10;
  mouse_last_y = mouse_count_y = 0;
  reg_write(0x036, 0);
  for (int i = 0; i < 1000; i++) {
    mouse_count_x = static_cast<int>(static_cast<unsigned>(mouse_count_x) + 100);  // wraps on the host
    const u32 v = reg_read(0x00A);
    ASSERT_EQ(v, static_cast<u32>((100 * (i + 1)) & 0xFF));
    ASSERT_GE(joy0_counter_x, 0);
    ASSERT_LE(joy0_counter_x, 0xFF);
  }
}

TEST_F(CustomRegsTest, JoystickDirectionIsAddedToTheMouseWord) {
  reg_write(0x036, 0);
  // Equal last and current counts mean no mouse movement, leaving just the joystick word in the
  // result.
  mouse_last_x = mouse_count_x;
  mouse_last_y = mouse_count_y;
  joy0dat_value = 0x0103;
  joy1dat_value = 0x0301;
  EXPECT_EQ(reg_read(0x00A), 0x0103u);
  EXPECT_EQ(reg_read(0x00C), 0x0301u);
  joy0dat_value = 0;
  joy1dat_value = 0;
}

TEST_F(CustomRegsTest, PotRegisters) {
  EXPECT_EQ(reg_read(0x016), 0x5500u);
  reg_write(0x034, 0xFFFF);  // POTGO does not change POTGOR
  EXPECT_EQ(reg_read(0x016), 0x5500u);
  mouse_button[2] = 1;
  EXPECT_EQ(reg_read(0x016), 0x5100u);
  const u32 start = reg_read(0x012);
  // Starts at 1 because the read into start was the first of the 256.
  for (int i = 1; i < 256; i++) reg_read(0x012);
  EXPECT_EQ(reg_read(0x012), start) << "the low byte wraps after 256 reads";
  mouse_button[2] = 0;
  mouse_button[1] = 1;
  // With button 2 released the low byte stands still, and button 1 advances the high byte instead.
  EXPECT_EQ(reg_read(0x012), (start + 0x100) & 0xFFFF);
  EXPECT_EQ(reg_read(0x016), 0x5400u);
  mouse_button[1] = 0;
  joy1_fire = 6;
  EXPECT_EQ(reg_read(0x016), 0x0500u);
  joy1_fire = 0;
}

TEST_F(CustomRegsTest, CopperLocationLowHalvesAreEven) {
  reg_write(0x082, 0x1235);
  reg_write(0x086, 0xFFFF);
  EXPECT_EQ(COP1LC & 0xFFFF, 0x1234u);
  EXPECT_EQ(COP2LC & 0xFFFF, 0xFFFEu);
}

TEST_F(CustomRegsTest, RegisterClasses) {
  const struct {
    u32 offset;
    u32 mask;
  } cases[] = {
      {0x024, 0x20},  {0x096, 0x1FF}, {0x068, 0},    {0x09A, 0xFF}, {0x180, 0x01}, {0x1BE, 0x01},
      {0x140, 0x02},  {0x0E0, 0x04},  {0x102, 0x04}, {0x100, 0x1FF}, {0x002, 0x08}, {0x076, 0x08},
      {0x00A, 0x10},  {0x036, 0x10},  {0x07E, 0x20}, {0x02C, 0x40}, {0x0A0, 0x80}, {0x0DA, 0x80},
      {0x0AC, 0x80},  {0x0AE, 0},     {0x0DE, 0},    {0x088, 0x1FF}, {0x1FE, 0xFF}, {0x000, 0xFF},
  };
  // The table has one entry per word register, so 0x180 is entry 0xC0. A mask may combine several
  // classes or be 0 for none.
  for (const auto &c : cases) EXPECT_EQ(register_class_table[c.offset >> 1], c.mask) << std::hex << c.offset;
}

TEST_F(CustomRegsTest, CollisionsReadZero) {
  reg_write(0x098, 0xFFFF);
  EXPECT_EQ(reg_read(0x00E), 0u);
}

}  // namespace
