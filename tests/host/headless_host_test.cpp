// The headless host: its screen has the pixel format of the program's 16-bit screens (red 5
// bits from bit 11, green 6 from bit 5, blue 5 from bit 0), so that what the machine draws
// on it, and the pictures made from it, are the program's.
#include <gtest/gtest.h>

#include "chipset/display.h"
#include "host/headless/headless_host.h"
#include "host/host_screen.h"

namespace {

class HeadlessScreen : public ::testing::Test {
 protected:
  void TearDown() override { close_host_video(); }
};

// Each 4-bit Amiga channel fills its field by repeating its bits; every entry holds its
// pixel in both halves.
TEST_F(HeadlessScreen, TheMachineDisplayIsAScreenOfFiveSixFivePixels) {
  ASSERT_EQ(start_sdl_video(), 1);
  ASSERT_EQ(open_machine_display(), 1);
  EXPECT_EQ(screen_width, 320);
  EXPECT_EQ(screen_height, 240);
  EXPECT_EQ(screen_pitch, 640);
  struct row {
    u32 amiga;
    u16 pixel;
  };
  for (const row &r : {row{0x000, 0x0000}, row{0xF00, 0xF800}, row{0x0F0, 0x07E0}, row{0x00F, 0x001F},
                       row{0xFFF, 0xFFFF}, row{0x842, 0x8A24}, row{0x3A7, 0x354E}})
    EXPECT_EQ(colour_table[r.amiga], r.pixel * 0x10001u) << std::hex << r.amiga;
}

// As the program's screen reads its pixels back (for the pictures): each field widened to 8
// bits by repeating its top bits below it, so that 0 stays 0 and a full field is 255.
TEST(HeadlessPixels, EachFieldWidensToEightBitsByRepeatingItsTopBits) {
  struct row {
    u16 pixel;
    u8 r, g, b;
  };
  for (const row &c : {row{0x0000, 0, 0, 0}, row{0xFFFF, 255, 255, 255}, row{0xF800, 255, 0, 0},
                       row{0x07E0, 0, 255, 0}, row{0x001F, 0, 0, 255}, row{0x1967, 24, 44, 57}}) {
    const pixel_rgb got = headless_pixel_rgb(c.pixel);
    EXPECT_EQ(got.r, c.r) << std::hex << c.pixel;
    EXPECT_EQ(got.g, c.g) << std::hex << c.pixel;
    EXPECT_EQ(got.b, c.b) << std::hex << c.pixel;
  }
  // Every pixel keeps its own bits at the top of its three values.
  for (u32 p = 0; p < 0x10000; p++) {
    const pixel_rgb got = headless_pixel_rgb(static_cast<u16>(p));
    ASSERT_EQ(static_cast<u32>(got.r >> 3), p >> 11) << std::hex << p;
    ASSERT_EQ(static_cast<u32>(got.g >> 2), (p >> 5) & 0x3F) << std::hex << p;
    ASSERT_EQ(static_cast<u32>(got.b >> 3), p & 0x1F) << std::hex << p;
  }
}

}  // namespace
