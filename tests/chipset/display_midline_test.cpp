// Register writes in the middle of a line: every write first brings the display state it
// affects up to its own position, so a line comes out the same whether or not some other
// access caught the display up a little earlier.
#include <algorithm>

#include "chipset/chipset_fixture.h"
#include "chipset/display.h"

namespace {

constexpr u32 plane_base = 0x10000;
constexpr u32 plane_stride = 0x2000;
constexpr u32 sprite_base = 0x30000;
constexpr u32 sprite_stride = 0x100;
constexpr u32 copper_list = 0x38000;

class DisplayMidLine : public ChipsetTest {
 protected:
  static void point_planes(int planes) {
    for (int p = 0; p < planes; p++) {
      const u32 a = plane_base + static_cast<u32>(p) * plane_stride;
      reg_write(0x0E0 + 4 * p, a >> 16);
      reg_write(0x0E2 + 4 * p, a & 0xFFFF);
    }
  }
  static void point_sprite(int n, u32 address) {
    reg_write(0x120 + 4 * n, address >> 16);
    reg_write(0x122 + 4 * n, address & 0xFFFF);
  }
  // One low-resolution plane, the standard window and fetch window, bitplane DMA on.
  static void one_plane_display() {
    for (u32 w = 0; w < 0x1000; w++) host_word(chip_ram, plane_base + 2 * w) = static_cast<u16>(w * 0x9E37u ^ 0x5A5A);
    reg_write(0x08E, 0x2C81);
    reg_write(0x090, 0x2CC1);
    reg_write(0x092, 0x38);
    reg_write(0x094, 0xD0);
    reg_write(0x100, 0x1200);
    reg_write(0x096, 0x8300);
  }
};

}  // namespace

// BPL1DAT written while bitplane DMA runs, from the processor or from the copper, after the
// line's first parallel load: the output began at that load (colour clock 64), and the line
// is the same as one without the write.
TEST_F(DisplayMidLine, Bpl1datDuringTheFetchLeavesTheLineAsTheFetchMadeIt) {
  for (bool by_copper : {false, true}) {
    SCOPED_TRACE(by_copper ? "copper MOVE" : "processor write");
    SetUp();
    one_plane_display();
    to_line(0x40);
    point_planes(1);
    next_line();  // line 0x40 untouched
    point_planes(1);
    if (by_copper) {
      put_words(copper_list, {0x4165, 0xFFFE, 0x0110, 0x1234, 0xFFFF, 0xFFFE});  // WAIT 0x41, 100
      start_copper(copper_list);
    } else {
      advance_to_hpos(100);
      reg_write(0x110, 0x1234);
    }
    next_line();  // line 0x41 with the write
    const line_decision &a = line_decisions[0x40];
    const line_decision &b = line_decisions[0x41];
    EXPECT_EQ(b.output_start, 64);
    EXPECT_EQ(b.output_end, a.output_end);
    EXPECT_EQ(b.output_longs, a.output_longs);
    for (int w = 0; w < std::min(a.output_longs, b.output_longs); w++)
      EXPECT_EQ(plane_line_data[0x41][0][w], plane_line_data[0x40][0][w]) << "word " << w;
  }
}

// DIWSTRT and DIWSTOP moved in the middle of a line: the window is first brought up to the
// write, so a start or stop the beam has already passed stays as it happened. Window
// 0x2C81-0x2CB1: native x 73 to 377; colour clock c is native x 2c - 56.
TEST_F(DisplayMidLine, WindowMovedMidLineKeepsWhatTheBeamPassed) {
  struct window_case {
    u16 reg, value;
    u32 at;
    s32 first, last;
  } cases[] = {
      {0x090, 0x2C40, 150, 73, 264},  // a stop ahead of the beam closes the window there
      {0x090, 0x2C00, 150, 73, 392},  // a stop the beam has passed: open to the line end
      {0x08E, 0x2CF0, 100, 73, 377},  // the window opened at 73 before the start moved
      {0x090, 0x2CC1, 220, 73, 377},  // it closed at 377 before the stop moved
  };
  for (const window_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "register 0x" << std::hex << c.reg << " := 0x" << c.value << std::dec
                                    << " at colour clock " << c.at);
    SetUp();
    one_plane_display();
    reg_write(0x090, 0x2CB1);
    to_line(0x40);
    point_planes(1);
    advance_to_hpos(c.at);
    reg_write(c.reg, c.value);
    next_line();
    EXPECT_EQ(line_decisions[0x40].window_first, c.first);
    EXPECT_EQ(line_decisions[0x40].window_last, c.last);
  }
}

// A sprite register written while no sprite is armed, at colour clock 30 of line 25: the
// slots at 21 and 23 (sprite 0's control words) have already run with what stood before.
TEST_F(DisplayMidLine, SpriteWritesComeAfterTheSlotsTheBeamPassed) {
  constexpr u32 old_list = sprite_base;
  constexpr u32 new_list = sprite_base + sprite_stride;
  struct sprite_case {
    u16 reg, value;
    u32 pointer;  // SPR0PT after the line
    u16 pos, ctl;
  } cases[] = {
      {0x122, new_list & 0xFFFF, new_list, 0x5040, 0x5800},   // SPR0PTL: the next words from the new list
      {0x120, 0x0004, 0x40000 | ((old_list + 4) & 0xFFFF), 0x5040, 0x5800},  // SPR0PTH likewise
      {0x140, 0x6677, old_list + 4, 0x6677, 0x5800},          // SPR0POS: the write stands
  };
  for (const sprite_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "register 0x" << std::hex << c.reg);
    SetUp();
    put_words(old_list, {0x5040, 0x5800});
    put_words(new_list, {0x7788, 0x9900});
    reg_write(0x096, 0x8220);  // sprite DMA, no bitplanes
    to_line(24);
    point_sprite(0, old_list);
    next_line();
    ASSERT_EQ(armed_sprite_count, 0);
    advance_to_hpos(30);
    reg_write(c.reg, c.value);
    next_line();
    EXPECT_EQ(sprite_channels[0].pointer, c.pointer);
    EXPECT_EQ(sprite_pos[0], c.pos);
    EXPECT_EQ(sprite_ctl[0], c.ctl);
  }
}

// BPLCON2 written after the line's fetch has ended belongs to the next line: the record
// takes it at the end of the fetch (colour clock 216 for the standard window).
TEST_F(DisplayMidLine, Bplcon2AfterTheFetchEndGoesToTheNextLine) {
  one_plane_display();
  to_line(0x40);
  point_planes(1);
  advance_to_hpos(220);
  reg_write(0x104, 0x0024);
  next_line();
  point_planes(1);
  next_line();
  EXPECT_EQ(line_decisions[0x40].bplcon2, 0);
  EXPECT_EQ(line_decisions[0x41].bplcon2, 0x0024);
}

// From the middle of a line on no plane is shown (none, or more than the resolution shows):
// no parallel load lines the shifters' output up with the fetch units any more, yet the
// output still ends where the words put out end, at 2 pixels a colour clock in low
// resolution and 4 in high.
TEST_F(DisplayMidLine, OutputEndsWhereItsWordsEnd) {
  struct drop_case {
    u16 from, to;
    u32 at;
  } cases[] = {
      {0x6600, 0x0200, 181},  // 6 planes to none
      {0x2200, 0x7200, 183},  // 2 planes to 7, which low resolution does not show
      {0xC200, 0xD200, 151},  // high resolution, 4 planes to 5
  };
  for (const drop_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "BPLCON0 0x" << std::hex << c.from << " to 0x" << c.to << std::dec << " at "
                                    << c.at);
    SetUp();
    one_plane_display();
    reg_write(0x100, c.from);
    to_line(0x40);
    point_planes(6);
    advance_to_hpos(c.at);
    reg_write(0x100, c.to);
    next_line();
    const line_decision &d = line_decisions[0x40];
    ASSERT_GT(d.output_longs, 0);
    EXPECT_EQ(d.output_end, d.output_start + d.output_longs * (d.plane_res ? 8 : 16));
  }
}

// Sprite DMA on a line whose fetch-start decision comes before the last sprites' slots: with
// no bitplane fetch starting there, those slots still run; a fetch that starts takes them.
TEST_F(DisplayMidLine, SpriteSlotsAfterTheFetchStartRunWhenNoFetchStarts) {
  struct slot_case {
    const char *what;
    u16 diwstrt, dmacon;
    u16 pos7;  // SPR7POS after line 25, read in slot 49
  } cases[] = {
      {"bitplane DMA off", 0x1981, 0x8220, 0x5040},
      {"outside the vertical window", 0x2C81, 0x8320, 0x5040},
      {"the fetch starts at 40", 0x1981, 0x8320, 0x0000},
  };
  for (const slot_case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    put_words(sprite_base, {0x5040, 0x5800});
    reg_write(0x08E, c.diwstrt);
    reg_write(0x090, 0x2CC1);
    reg_write(0x092, 0x28);
    reg_write(0x094, 0xD0);
    reg_write(0x100, 0x1200);
    reg_write(0x096, c.dmacon);
    to_line(24);
    point_sprite(7, sprite_base);
    next_line();
    next_line();  // line 25: every sprite loads its control words
    EXPECT_EQ(sprite_pos[7], c.pos7);
  }
}
