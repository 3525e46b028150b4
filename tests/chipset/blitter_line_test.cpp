// Line mode: lines in every octant set up as programs set them up, checked pixel for pixel
// against the textbook line algorithm; one-dot mode, XOR drawing, texture, and what the
// registers hold afterwards.
#include <set>
#include <utility>

#include "blitter_fixture.h"

using namespace blitter_test;

namespace {

constexpr u32 plane = 0x20000;
constexpr u32 row_bytes = 40;  // 320 pixels
constexpr int rows = 200;

std::set<std::pair<int, int>> pixels_set() {
  std::set<std::pair<int, int>> set;
  for (int y = 0; y < rows; y++)
    for (int x = 0; x < 320; x++)
      if (pixel_at(plane, row_bytes, x, y)) set.emplace(x, y);
  return set;
}

struct line_case {
  int x0, y0, x1, y1;
};

// All eight octants, the axes, diagonals, a single pixel, and lines that cross word
// boundaries both ways.
const line_case line_cases[] = {
    {10, 10, 100, 40},  {10, 10, 40, 100},  {100, 10, 10, 40},  {40, 10, 10, 100},  {10, 40, 100, 10},
    {10, 100, 40, 10},  {100, 40, 10, 10},  {40, 100, 10, 10},  {5, 50, 300, 50},   {300, 60, 5, 60},
    {77, 5, 77, 190},   {78, 190, 78, 5},   {20, 20, 120, 120}, {120, 20, 20, 120}, {15, 15, 15, 15},
    {0, 0, 319, 199},   {319, 0, 0, 199},   {31, 3, 33, 150},   {200, 180, 190, 3}, {63, 7, 64, 8},
};

class BlitterLineTest : public BlitterTest, public ::testing::WithParamInterface<line_case> {};

TEST_P(BlitterLineTest, PixelsAreThoseOfTheReferenceLine) {
  const line_case &c = GetParam();
  blitter_dma_on();
  run_line(plane, row_bytes, c.x0, c.y0, c.x1, c.y1, false, 0xCA);
  const auto expected_list = reference_line(c.x0, c.y0, c.x1, c.y1, false);
  const std::set<std::pair<int, int>> expected(expected_list.begin(), expected_list.end());
  EXPECT_EQ(pixels_set(), expected);
  EXPECT_TRUE(expected.count({c.x0, c.y0}) && expected.count({c.x1, c.y1})) << "the reference reaches both ends";
  EXPECT_FALSE(blitter_zero_flag());
}

TEST_P(BlitterLineTest, OneDotModeKeepsTheFirstPixelOfEachRow) {
  const line_case &c = GetParam();
  blitter_dma_on();
  run_line(plane, row_bytes, c.x0, c.y0, c.x1, c.y1, true, 0x4A);  // XOR
  const auto expected_list = reference_line(c.x0, c.y0, c.x1, c.y1, true);
  const std::set<std::pair<int, int>> expected(expected_list.begin(), expected_list.end());
  EXPECT_EQ(pixels_set(), expected);
  std::set<int> rows_seen;
  for (const auto &p : expected) EXPECT_TRUE(rows_seen.insert(p.second).second) << "one pixel per row";
  // Drawn again with XOR, the line is gone.
  run_line(plane, row_bytes, c.x0, c.y0, c.x1, c.y1, true, 0x4A);
  EXPECT_TRUE(pixels_set().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, BlitterLineTest, ::testing::ValuesIn(line_cases));

TEST_F(BlitterTest, LineOverABackgroundKeepsTheOtherPixels) {
  blitter_dma_on();
  for (u32 a = 0; a < row_bytes * 20; a += 2) put_word(plane + a, 0x0F0F);
  run_line(plane, row_bytes, 0, 2, 60, 10, false, 0x4A);  // XOR flips the line's pixels
  const auto line = reference_line(0, 2, 60, 10, false);
  const std::set<std::pair<int, int>> on_line(line.begin(), line.end());
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 64; x++) {
      const bool background = (0x0F0F >> (15 - x % 16)) & 1;
      ASSERT_EQ(pixel_at(plane, row_bytes, x, y), background != (on_line.count({x, y}) != 0)) << x << "," << y;
    }
}

TEST_F(BlitterTest, TextureBitsChooseThePixels) {
  blitter_dma_on();
  // Texture bit 0 goes to the first pixel, then the texture turns left by one each pixel:
  // with 0x0001 only pixels 0 and 16 of a horizontal line are set.
  run_line(plane, row_bytes, 8, 30, 60, 30, false, 0xCA, 0x0001);
  std::set<std::pair<int, int>> expected = {{8, 30}, {24, 30}, {40, 30}, {56, 30}};
  EXPECT_EQ(pixels_set(), expected);
  // A texture of zeros with A ? B : C clears the line's pixels out of a full background.
  for (u32 a = 0; a < row_bytes * 40; a += 2) put_word(plane + a, 0xFFFF);
  run_line(plane, row_bytes, 0, 35, 31, 35, false, 0xCA, 0x0000);
  EXPECT_EQ(word_at(plane + 35 * row_bytes), 0x0000);
  EXPECT_EQ(word_at(plane + 35 * row_bytes + 2), 0x0000);
  EXPECT_EQ(word_at(plane + 35 * row_bytes + 4), 0xFFFF);
}

TEST_F(BlitterTest, LineRegistersAfterTheBlit) {
  blitter_dma_on();
  // 10 right and 4 down from x 14: the pixel position ends at x 24 (bit 8 of the next
  // word) after the last step, the error term is left in the A pointer.
  run_line(plane, row_bytes, 14, 0, 24, 4, false, 0xCA);
  EXPECT_EQ(blit_state, 0u);
  EXPECT_EQ(blit_info.height, 0u);
  EXPECT_EQ(line_bit_position, (24u + 1u) % 16u);
  // The model's error after 11 steps, scaled as the hardware holds it.
  int error = 4 * 4 - 2 * 10;
  for (int i = 0; i < 11; i++) error += error >= 0 ? 4 * (4 - 10) : 4 * 4;
  EXPECT_EQ(static_cast<s16>(BLTAPT & 0xFFFF), error);
  EXPECT_EQ(BLTDPT, line_d_pointer);
  EXPECT_EQ(BLTCPT, line_c_pointer);
}

TEST_F(BlitterTest, LineWritesDWithoutUseDAndReadsCDataWithoutUseC) {
  blitter_dma_on();
  const line_setup s = line_registers(plane, row_bytes, 0, 0, 15, 0, false, 0xCA);
  reg_write(r_bltcon0, (s.bltcon0 & ~0x0300u));  // USEA only
  reg_write(r_bltcon1, s.bltcon1);
  reg_write(r_bltadat, 0x8000);
  reg_write(r_bltbdat, 0xFFFF);
  reg_write(r_bltcdat, 0x0101);
  reg_write(r_bltamod, s.bltamod);
  reg_write(r_bltbmod, s.bltbmod);
  reg_write(r_bltcmod, row_bytes);
  pointer_write(r_bltapth, s.bltapt_low);
  pointer_write(r_bltcpth, plane);
  pointer_write(r_bltdpth, plane);
  put_word(plane, 0xFFFF);
  reg_write(r_bltsize, s.bltsize);
  advance_clocks(1);
  // Each pixel writes C data with its own bit set; the last (bit 0) is the one left.
  EXPECT_EQ(word_at(plane), 0x0101);
}

}  // namespace
