// The host screen through SDL's dummy video driver: the machine display's set-up, the
// colour table in the screen's pixel format, row pushes and blanking.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>

#include "chipset/display.h"
#include "frontend/host_video.h"

namespace {

// Checks the host screen through the globals it keeps: a fixture test opens the machine display,
// or first sets a mode of its own, then reads host_screen, screen_pixels, the colour table and the
// size variables. Those globals outlive a test, so TearDown closes the video before the next one
// starts. The two format tests need no screen, as they work on masks and the table alone.
class HostVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver the environment already names; dummy is the fallback.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(start_sdl_video(), 1);
  }
  void TearDown() override { close_host_video(); }
};

}  // namespace

TEST(HostVideoFormat, ChannelWidthAndShiftFromTheMask) {
  struct mask_case {
    u32 mask;
    unsigned width, shift;
  } cases[] = {
      {0xF800, 5, 11}, {0x07E0, 6, 5}, {0x001F, 5, 0}, {0x7C00, 5, 10}, {0x0001, 1, 0}, {0x0000, 0, 0},
  };
  for (const mask_case &c : cases) {
    // The width counts the mask's bits and the shift is its lowest one: 0x07E0 has six bits from
    // bit 5.
    const channel_layout l = channel_layout_of(c.mask);
    EXPECT_EQ(l.width, c.width) << std::hex << c.mask;
    EXPECT_EQ(l.shift, c.shift) << std::hex << c.mask;
  }
}

TEST(HostVideoFormat, ColourTableSpreadsFourBitChannelsByRepetition) {
  build_colour_table(5, 6, 5, 11, 5, 0);
  const std::pair<u32, u32> worked[] = {
      {0x000, 0x0000}, {0xFFF, 0xFFFF}, {0xF00, 0xF800}, {0x0F0, 0x07E0},
      {0x00F, 0x001F}, {0x888, 0x8C51}, {0x123, 0x1106},
  };
  // In 0x888 each 8 (1000) becomes 10001 in five bits and 100010 in six: 0x8800 + 0x0440 + 0x0011
  // = 0x8C51.
  for (auto [amiga, host] : worked) EXPECT_EQ(colour_table[amiga], host) << std::hex << amiga;
  // A channel without bits contributes nothing; the others keep their places.
  build_colour_table(5, 0, 5, 10, 0, 0);
  EXPECT_EQ(colour_table[0xFFF], 0x7C1Fu);
  EXPECT_EQ(colour_table[0x0F0], 0u);
}

TEST_F(HostVideo, MachineDisplayOnItsOwnScreen) {
  ASSERT_EQ(open_machine_display(), 1);
  ASSERT_NE(host_screen, nullptr);
  EXPECT_EQ(host_screen->w, 320);
  EXPECT_EQ(host_screen->h, 240);
  EXPECT_EQ(host_screen->format->BitsPerPixel, 16);
  EXPECT_EQ(screen_pixels, host_screen->pixels);
  EXPECT_EQ(screen_pitch, host_screen->pitch);
  // Every entry holds the host pixel of its colour in both halves.
  const u32 green = SDL_MapRGB(host_screen->format, 255, 255, 0) & 0xFFFF;  // 0xFF0
  // The factor 0x10001 copies the 16-bit pixel into the upper half.
  EXPECT_EQ(colour_table[0xFF0], green * 0x10001u);
  EXPECT_EQ(colour_table[0x000], 0u);
  for (u32 i = 0; i < 4096; i += 37) EXPECT_EQ(colour_table[i] >> 16, colour_table[i] & 0xFFFF) << i;
  char *title = nullptr;
  char *icon = nullptr;
  SDL_WM_GetCaption(&title, &icon);
  EXPECT_STREQ(title, "VORNALI");
  EXPECT_STREQ(icon, "VORNALI");
}

TEST_F(HostVideo, KeepsTheStartupMenusScreen) {
  host_screen = SDL_SetVideoMode(384, 216, 16, 0);
  ASSERT_NE(host_screen, nullptr);
  SDL_Surface *menu_screen = host_screen;
  ASSERT_EQ(open_machine_display(), 1);
  // A screen that is already open is kept, so the display size and the screen size may differ.
  EXPECT_EQ(host_screen, menu_screen);
  EXPECT_EQ(display_width, 320);
  EXPECT_EQ(display_height, 240);
  EXPECT_EQ(screen_width, 384);
  EXPECT_EQ(screen_height, 216);
}

TEST_F(HostVideo, RowPushesLeaveTheScreenLockedAndBlankingClearsIt) {
  ASSERT_EQ(open_machine_display(), 1);
  ASSERT_EQ(lock_host_screen(), 1);
  // SDL counts nested locks here, so a push must leave the count as it found it.
  const Uint32 locked = host_screen->locked;
  EXPECT_GT(locked, 0u);
  present_rows(5, 5);
  EXPECT_EQ(host_screen->locked, locked);
  present_rows(0, 215);
  EXPECT_EQ(host_screen->locked, locked);
  reinterpret_cast<u16 *>(screen_pixels)[7] = 0xFFFF;
  unlock_host_screen();
  EXPECT_EQ(host_screen->locked, locked - 1);
  blank_host_screen();
  EXPECT_EQ(reinterpret_cast<u16 *>(screen_pixels)[7], 0);
  close_host_video();
  // TearDown closes again after this, so a second close has to be harmless.
  EXPECT_EQ(screen_pixels, nullptr);
  EXPECT_EQ(screen_width, 0);
}
