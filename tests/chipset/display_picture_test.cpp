// Pictures drawn by assembled programs, checked pixel by pixel against what the programs
// put into their planes, sprites and copper lists.
#include "chipset/display_fixture.h"

namespace {

// Host row r shows Amiga line 42 + r; a window opened by DIWSTRT 0x2C81 starts at line 44
// (row 2) and at native x 73 (host x 1), where the first fetched pixel appears.
constexpr int first_picture_row = 2;

inline u32 bit_of(u32 word, int pixel) { return (word >> (15 - (pixel & 15))) & 1; }

}  // namespace

TEST_F(DisplayPicture, LowResolutionPlanesWithScrollingFromTheCopper) {
  ASSERT_TRUE(run_program("display_lores", 4));
  save_picture("display_lores");
  const u32 colours[4] = {0x123, 0xF00, 0x0F0, 0x00F};
  expect_rows(0, rows, [&](int x, int row) -> u32 {
    const int line = 42 + row;
    const int y = row - first_picture_row;
    if (y < 0 || x == 0) return colours[0];
    const int d1 = line >= 0x80 ? 3 : 0;
    const int d2 = line >= 0x80 ? 5 : 0;
    const int i1 = x - 1 - d1;
    const int i2 = x - 1 - d2;
    const u32 p1 = (i1 >= 0 && i1 < 320) ? bit_of((y & 1) ? 0x0F0F : 0xF0F0, i1) : 0;
    const u32 p2 = (i2 >= 0 && i2 < 320) ? bit_of(i2 < 16 ? 0x8001 : 0xFF00, i2) : 0;
    return colours[p1 | (p2 << 1)];
  });
}

namespace {

// On line 0x50 the WAIT for colour clock 0x60 ends; the MOVE's words are fetched at 0x60 and
// 0x62 and COLOR00 is written at 0x66, which takes effect at native x 2 * 0x66 - 64 = 140,
// host x 68.
u32 gradient_colour(int x, int row) {
  const int line = 42 + row;
  if (line < 0x30) return 0x00F;
  if (line < 0x40) return static_cast<u32>(line - 0x30) * 0x111;
  if (line < 0x50) return 0xFFF;
  if (line == 0x50) return x < 68 ? 0xFFF : 0xF00;
  if (line < 0x60) return 0xF00;
  return 0x0F0;
}

}  // namespace

TEST_F(DisplayPicture, CopperGradientAndAColourChangeInTheMiddleOfALine) {
  ASSERT_TRUE(run_program("display_copper", 3));
  save_picture("display_copper");
  expect_rows(0, rows, gradient_colour);
  // The border fill stops at the 320-pixel surface's width: the rows below the picture,
  // where a longer fill of the last row would run on into, stay black.
  for (int row = rows; row < screen_height; row++)
    for (int x = 0; x < width; x++) ASSERT_EQ(pixel(x, row), 0) << "row " << row << " x " << x;
}

TEST_F(DisplayPicture, BorderLinesFillTheWholeRowOfTheStartupMenusScreen) {
  ASSERT_TRUE(run_program("display_copper", 3, {}, wide, rows));
  EXPECT_EQ(screen_width, wide);
  // A border line without colour changes fills all 384 pixels; the line with its colour
  // change is painted span by span over the 320 visible pixels only.
  expect_rows(0, rows, [](int x, int row) -> u32 {
    if (42 + row == 0x50 && x >= 320) return 0x000;
    return gradient_colour(x, row);
  }, wide);
}

TEST_F(DisplayPicture, HighResolutionLineShowsEverySecondPixel) {
  ASSERT_TRUE(run_program("display_hires", 8));
  save_picture("display_hires");
  const u32 colours[4] = {0x000, 0xF80, 0x08F, 0xFFF};
  expect_rows(0, rows, [&](int x, int row) -> u32 {
    const int y = row - first_picture_row;
    if (y < 0 || x == 0) return colours[0];
    const int i = 2 * (x - 1);  // the high-resolution pixel shown
    const u32 p1 = bit_of((y & 1) ? 0x3333 : 0xCCCC, i);
    const u32 p2 = bit_of(i < 16 ? 0xAAAA : 0xFF00, i);
    return colours[p1 | (p2 << 1)];
  });
}

TEST_F(DisplayPicture, SpritesInFrontOfAndBehindThePlayfieldAndAnAttachedPair) {
  ASSERT_TRUE(run_program("display_sprites", 4));
  save_picture("display_sprites");
  u32 colours[32] = {0x000, 0x888};
  for (int n = 1; n < 16; n++) colours[16 + n] = static_cast<u32>(n) * 0x010 + 0x00F;
  colours[17] = 0xF00;
  colours[18] = 0x0F0;
  colours[19] = 0x00F;
  colours[21] = 0xFF0;

  auto sprite_value = [](u32 data, u32 datb, int k) { return bit_of(data, k) | (bit_of(datb, k) << 1); };
  expect_rows(0, rows, [&](int x, int row) -> u32 {
    const int line = 42 + row;
    const int y = row - first_picture_row;
    const u32 playfield = (y >= 0 && x >= 1 && x <= 160) ? 1 : 0;
    // Sprite x s covers host x s - 127 onwards (native x s - 55).
    if (line >= 0x50 && line < 0x58 && x >= 97 && x < 113) {
      const u32 v = sprite_value(0xFF00, 0x0FF0, x - 97);
      if (v) return colours[16 + v];  // pair 0: in front
    }
    if (line >= 0x60 && line < 0x68 && x >= 153 && x < 169) {
      if (!playfield) return colours[21];  // pair 1: behind the playfield
    }
    if (line >= 0x70 && line < 0x78 && x >= 257 && x < 273) {
      const int k = x - 257;
      const u32 v = sprite_value(0xF0F0, 0xCCCC, k) | (sprite_value(0xFF00, 0xAAAA, k) << 2);
      if (v) return colours[16 + v];  // attached: the 4-bit value picks colours 16-31
    }
    return colours[playfield];
  });
}

TEST_F(DisplayPicture, DualPlayfieldPriorityAndSecondPlayfieldScroll) {
  ASSERT_TRUE(run_program("display_dual", 16));
  save_picture("display_dual");
  expect_rows(0, rows, [](int x, int row) -> u32 {
    const int line = 42 + row;
    const int y = row - first_picture_row;
    if (y < 0 || x == 0) return 0x000;
    const int i = x - 1;
    const int w = i / 16;
    const u32 a = (w < 10 ? 1u : 0u) | ((w >= 5 && w < 15) ? 2u : 0u);
    const int j = i - 4;  // playfield 2 is 4 pixels later
    const u32 c = (j >= 0 && j / 16 >= 8 && j < 320) ? bit_of(0xF0F0, j) : 0;
    const u32 pf1[4] = {0x000, 0xF00, 0x0F0, 0x00F};
    if (line < 0x80) return a ? pf1[a] : (c ? 0xFF0 : 0x000);
    return c ? 0xFF0 : pf1[a];
  });
}
