// An assembled program makes a picture with the blitter as a program does (clear, a shape
// cut in through its mask over a background, solid lines, a triangle's edges in one-dot
// XOR filled by the exclusive fill), run through the real start-up, processor and run
// loop; both planes are checked pixel for pixel against a model of the same drawing, in
// chip RAM and as the display draws them into the host screen.
#include <array>
#include <vector>

#include "blitter_fixture.h"
#include "display_fixture.h"

using namespace blitter_test;

namespace {

constexpr u32 plane0 = 0x10000;
constexpr u32 plane1 = 0x10000 + 8000;
constexpr int width = 320;
constexpr int height = 200;

using picture = std::vector<std::array<bool, width>>;

bool shape_mask(int r, int c) {
  const int h = r < 8 ? r + 1 : 16 - r;
  return c >= 16 - 2 * h && c <= 15 + 2 * h;
}
bool shape_pixel(int r, int c) { return shape_mask(r, c) && (r % 2 == 0 || c % 4 < 2); }

picture expected_plane0() {
  picture p(height);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) p[y][x] = ((y & 8) != 0) == (x % 16 < 8);
  for (auto [bx, by] : {std::pair{37, 20}, std::pair{160, 100}, std::pair{267, 170}})
    for (int r = 0; r < 16; r++)
      for (int c = 0; c < 32; c++)
        if (shape_mask(r, c)) p[by + r][bx + c] = shape_pixel(r, c);
  const int lines[][4] = {{5, 5, 300, 190},  {300, 10, 20, 150}, {160, 0, 160, 199},
                          {0, 100, 319, 100}, {10, 190, 250, 30}, {250, 195, 30, 180}};
  for (const auto &l : lines)
    for (auto [x, y] : reference_line(l[0], l[1], l[2], l[3], false)) p[y][x] = true;
  return p;
}

picture expected_plane1() {
  picture p(height);
  for (auto &row : p) row.fill(false);
  const int edges[][4] = {{60, 120, 200, 140}, {200, 140, 120, 195}, {120, 195, 60, 120}};
  for (const auto &e : edges)
    for (auto [x, y] : reference_line(e[0], e[1], e[2], e[3], true)) p[y][x] = !p[y][x];
  for (int y = 0; y < height; y++) {
    std::vector<u16> words(width / 16, 0);
    for (int x = 0; x < width; x++)
      if (p[y][x]) words[x / 16] = static_cast<u16>(words[x / 16] | (0x8000u >> (x % 16)));
    const std::vector<u16> filled = reference_fill_row(words, false, false);
    for (int x = 0; x < width; x++) p[y][x] = (filled[x / 16] >> (15 - x % 16)) & 1;
  }
  return p;
}

int count_differences(u32 plane, const picture &expected, std::string *first) {
  int differences = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      if (pixel_at(plane, 40, x, y) != expected[y][x]) {
        if (!differences) *first = std::to_string(x) + "," + std::to_string(y);
        differences++;
      }
  return differences;
}

TEST(BlitterPicture, ProgramDrawsTheExpectedPixels) {
  ASSERT_TRUE(harness::load_machine(harness::asm_program("blitter_picture")));
  const harness::run_result r = harness::run_frames(10);
  EXPECT_EQ(r.frames, 10u);
  EXPECT_EQ(harness::chip_word(0x104), 0x600D) << "the program got through all its blits";
  EXPECT_EQ(harness::chip_long(0x100), 14u) << "one BLIT interrupt per blit";
  EXPECT_EQ(blit_state, 0u);

  const picture p0 = expected_plane0();
  const picture p1 = expected_plane1();
  std::string first;
  EXPECT_EQ(count_differences(plane0, p0, &first), 0) << "plane 0, first at " << first;
  EXPECT_EQ(count_differences(plane1, p1, &first), 0) << "plane 1, first at " << first;

  // The fill made an area, not just edges: a point inside the triangle is set, one
  // outside is not.
  EXPECT_TRUE(p1[150][120]);
  EXPECT_FALSE(p1[110][120]);
  // Nothing was drawn past the two planes.
  EXPECT_EQ(harness::chip_word(plane0 + 16000), 0);
}

}  // namespace

using BlitterShown = DisplayPicture;

// The program shows its planes in the standard window (DIWSTRT 0x2C81, 200 lines): host row
// 2 is the first picture line and host x 1 its first pixel; the border is COLOR00.
TEST_F(BlitterShown, HostScreenShowsTheBlittedPlanes) {
  ASSERT_TRUE(run_program("blitter_picture", 10));
  save_picture("blitter_picture");
  const picture p0 = expected_plane0();
  const picture p1 = expected_plane1();
  const u32 colours[4] = {0x004, 0xFFF, 0xF80, 0xFF0};
  expect_rows(0, rows, [&](int x, int row) -> u32 {
    const int y = row - 2;
    const int i = x - 1;
    if (y < 0 || y >= height || i < 0) return colours[0];
    return colours[(p0[y][i] ? 1 : 0) | (p1[y][i] ? 2 : 0)];
  });
}
