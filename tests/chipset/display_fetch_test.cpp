// The bitplane fetch, colour records, sprite entries and line records, driven through the
// register bank and the clock as the processor and the copper drive them.
#include <array>
#include <cstring>
#include <vector>

#include "chipset/chipset_fixture.h"
#include "chipset/display.h"
#include "chipset/seams.h"

namespace {

constexpr u32 plane_base = 0x10000;
constexpr u32 plane_stride = 0x4000;

class DisplayFetch : public ChipsetTest {
 protected:
  // The standard window with the given fetch window and BPLCON0; bitplane DMA on.
  static void display(u16 bplcon0, u16 ddfstrt, u16 ddfstop) {
    reg_write(0x08E, 0x2C81);
    reg_write(0x090, 0x2CC1);
    reg_write(0x092, ddfstrt);
    reg_write(0x094, ddfstop);
    reg_write(0x100, bplcon0);
    reg_write(0x102, 0);
    reg_write(0x104, 0);
    reg_write(0x108, 0);
    reg_write(0x10A, 0);
    reg_write(0x096, 0x8300);
  }
  static void point_planes(int planes) {
    for (int p = 0; p < planes; p++) {
      const u32 a = plane_base + static_cast<u32>(p) * plane_stride;
      reg_write(0x0E0 + 4 * p, a >> 16);
      reg_write(0x0E2 + 4 * p, a & 0xFFFF);
    }
  }
  // Plane words that differ from word to word and plane to plane.
  static void fill_planes(int planes) {
    for (int p = 0; p < planes; p++)
      for (u32 w = 0; w < 0x800; w++)
        host_word(chip_ram, plane_base + static_cast<u32>(p) * plane_stride + 2 * w) =
            static_cast<u16>((w * 0x9E37u + static_cast<u32>(p) * 0x1234u) ^ (w << 7));
  }
  // Words (2 bytes each) BPL1PT moved over a line.
  static u32 plane1_moved(u32 from) { return (BPLxPT[0] - from) / 2; }
};

}  // namespace

TEST_F(DisplayFetch, FetchWindowLimitsAndTheStandardLine) {
  struct fetch_case {
    u16 ddfstrt, ddfstop;
    s16 modulo;
    u32 words;  // BPL1PT moves by words * 2 + modulo
  } cases[] = {
      {0x38, 0xD0, 0, 20},   // 320 pixels: the unit after 0xD0 ends the fetch
      {0x38, 0xD0, 8, 20},   // the modulo is added once
      {0x10, 0xD0, 0, 24},   // DDFSTRT below 0x18 starts at 24
      {0x38, 0xE0, 0, 21},   // DDFSTOP above 0xD4 stops at 212
      {0x38, 0x20, 0, 21},   // DDFSTOP before the start stops at 212 too
  };
  for (const fetch_case &c : cases) {
    SetUp();
    display(0x1200, c.ddfstrt, c.ddfstop);
    reg_write(0x108, static_cast<u16>(c.modulo));
    to_line(0x40);
    point_planes(1);
    next_line();
    EXPECT_EQ(BPLxPT[0], plane_base + 2 * c.words + static_cast<u32>(static_cast<s32>(c.modulo)))
        << "DDFSTRT " << std::hex << c.ddfstrt << " DDFSTOP " << c.ddfstop;
    EXPECT_EQ(line_decisions[0x40].plane_count, 1);
  }
  // The standard line in detail: output from colour clock 64, ten words of 320 pixels and
  // the drain of the shifters to 352, ending at 240.
  SetUp();
  display(0x1200, 0x38, 0xD0);
  to_line(0x40);
  point_planes(1);
  next_line();
  EXPECT_EQ(line_decisions[0x40].output_start, 64);
  EXPECT_EQ(line_decisions[0x40].output_longs, 11);
  EXPECT_EQ(line_decisions[0x40].output_end, 240);
  EXPECT_EQ(line_decisions[0x40].plane_res, 0);
}

TEST_F(DisplayFetch, TooManyPlanesShowNothingAndMoveNoPointer) {
  for (u16 bplcon0 : {u16{0x7200}, u16{0xD200}}) {  // 7 planes low, 5 planes high resolution
    SetUp();
    display(bplcon0, 0x38, 0xD0);
    reg_write(0x108, 40);
    reg_write(0x10A, 40);
    to_line(0x40);
    point_planes(6);
    next_line();
    for (int p = 0; p < 6; p++) EXPECT_EQ(BPLxPT[p], plane_base + static_cast<u32>(p) * plane_stride) << p;
    EXPECT_EQ(line_decisions[0x40].output_start, -1) << std::hex << bplcon0;
  }
}

TEST_F(DisplayFetch, WidestHighResolutionFetchStaysInsideThePlaneLine) {
  display(0xC200, 0x18, 0xD8);  // 4 planes, high resolution, from colour clock 24
  to_line(0x40);
  point_planes(4);
  next_line();
  const line_decision &d = line_decisions[0x40];
  EXPECT_GT(d.output_longs, 20);
  EXPECT_LE(d.output_longs, plane_line_words);
  EXPECT_EQ(d.plane_res, 1);
  EXPECT_EQ(d.plane_count, 4);
}

TEST_F(DisplayFetch, FetchStillRunningAtTheLineEndIsFinishedThere) {
  // DDFSTRT 0xD8 starts after the stop position: the fetch never reaches its own end.
  display(0x1200, 0xD8, 0xD0);
  reg_write(0x108, 100);
  to_line(0x40);
  line_decisions[0x40].output_start = 12345;  // a stale record from an earlier frame
  point_planes(1);
  next_line();
  const line_decision &d = line_decisions[0x40];
  EXPECT_EQ(d.output_start, 224);  // the first unit's word loaded at 216 + 8
  EXPECT_GE(d.output_longs, 1);
  EXPECT_EQ(BPLxPT[0], plane_base + 2 + 100) << "one word fetched, then the modulo";
}

// The drain at the end of a fetch, against a model that moves one pixel at a time: 16
// pixels when at most 16 wait in the output word, then up to the word boundary and 32 beyond;
// each pixel is the top bit of the shifter's window (bit delay + 15), the shifter moves up by
// one and zeros come in below. Every waiting bit count, delays from 0 to 15, output words up
// to the end of the plane line (where the words beyond are dropped).
TEST_F(DisplayFetch, LineEndDrainPutsOutTheShifterWindowThenZeros) {
  u32 seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  for (s32 bits = 0; bits < 32; bits++) {
    for (s32 index : {0, 9, plane_line_words - 2, plane_line_words - 1, plane_line_words}) {
      SCOPED_TRACE(testing::Message() << "waiting bits " << bits << ", word " << index);
      start_line_display();
      current_decision.output_start = 64;
      current_decision.plane_count = 3;
      fetch_state = 1;
      plane_delay[0] = static_cast<s32>(next() % 16);
      plane_delay[1] = static_cast<s32>(next() % 16);
      out_bits = bits;
      out_index = index;
      u32 words[3][2] = {};
      u32 stored[3][plane_line_words];
      for (s32 p = 0; p < 3; p++) {
        shifter[p] = next();
        out_word[p] = next();
        for (s32 w = 0; w < plane_line_words; w++) stored[p][w] = plane_line_data[current_line_index][p][w] = next();
        // The model: the waiting bits, then pixel after pixel from the shifter.
        u32 s = shifter[p];
        u64 stream = bits ? static_cast<u64>(out_word[p] & ((1u << bits) - 1)) : 0;
        for (s32 k = bits; k < 64; k++) {
          stream = (stream << 1) | ((s >> (plane_delay[p & 1] + 15)) & 1);
          s <<= 1;
        }
        words[p][0] = static_cast<u32>(stream >> 32);
        words[p][1] = static_cast<u32>(stream);
      }
      const s32 pushed = bits <= 16 ? 16 + (bits == 16 ? 0 : 16 - bits) + 32 : 32 - bits + 32;
      finish_line_fetch(200);
      EXPECT_EQ(current_decision.output_end, 200 + pushed / 2);
      EXPECT_EQ(current_decision.output_longs, std::min(index + 2, plane_line_words));
      EXPECT_EQ(out_bits, 0);
      for (s32 p = 0; p < 3; p++) {
        EXPECT_EQ(shifter[p], 0u) << "plane " << p;
        for (s32 w = 0; w < plane_line_words; w++) {
          const u32 want = w == index ? words[p][0] : w == index + 1 ? words[p][1] : stored[p][w];
          ASSERT_EQ(plane_line_data[current_line_index][p][w], want) << "plane " << p << " word " << w;
        }
      }
    }
  }
}

TEST_F(DisplayFetch, Bpl1datWithoutDmaOpensAnEmptyOutput) {
  display(0x1200, 0x38, 0xD0);
  reg_write(0x096, 0x0100);  // bitplane DMA off
  to_line(0x40);
  advance_to_hpos(100);
  reg_write(0x110, 0xFFFF);
  next_line();
  const line_decision &d = line_decisions[0x40];
  EXPECT_EQ(d.output_start, 100);
  EXPECT_EQ(d.output_longs, 0);
  EXPECT_EQ(d.output_end, 100);
  EXPECT_EQ(d.plane_res, 0);
}

// Whole fetch units at once must give exactly what the cycle-by-cycle fetch gives: the same
// line fetched once without interruption and once caught up at every colour clock, with a
// fetch start in the middle of an 8-clock unit and both playfields scrolled.
// Planes at the usual place, and planes whose words run past the end of chip RAM and go on
// at its start.
TEST_F(DisplayFetch, WholeUnitsAndSingleClocksFetchTheSame) {
  for (bool wrapping : {false, true}) {
    for (u16 bplcon0 : {u16{0x3200}, u16{0xB200}}) {  // 3 planes, low and high resolution
      SetUp();
      fill_planes(3);
      const u32 ram_end = chip_ram_mask + 1;
      for (u32 a = ram_end - 0x100; a < ram_end; a += 2) host_word(chip_ram, a) = static_cast<u16>(a * 0x2F1Du);
      for (u32 a = 0; a < 0x100; a += 2) host_word(chip_ram, a) = static_cast<u16>(a * 0x61C9u + 7);
      display(bplcon0, 0x34, 0xD0);
      reg_write(0x102, 0x0035);
      auto point = [&] {
        if (!wrapping) return point_planes(3);
        for (u32 p = 0; p < 3; p++) {
          const u32 a = ram_end - 18 - 8 * p;  // 9 to 5 words before the end
          reg_write(0x0E0 + 4 * p, a >> 16);
          reg_write(0x0E2 + 4 * p, a & 0xFFFF);
        }
      };
      to_line(0x40);
      point();
      next_line();  // line 0x40 in one go
      std::array<u32, 8> after_whole{};
      for (int p = 0; p < 3; p++) after_whole[p] = BPLxPT[p];
      point();
      for (u32 c = 1; c < 227; c++) {  // line 0x41, caught up at every colour clock
        advance_to_hpos(c);
        reg_write(0x096, 0x8000);
      }
      next_line();
      SCOPED_TRACE(testing::Message() << "BPLCON0 " << std::hex << bplcon0 << (wrapping ? ", past the end" : ""));
      for (int p = 0; p < 3; p++) EXPECT_EQ(BPLxPT[p], after_whole[p]) << "plane " << p;
      const line_decision &a = line_decisions[0x40];
      const line_decision &b = line_decisions[0x41];
      EXPECT_EQ(a.output_start, b.output_start);
      EXPECT_EQ(a.output_end, b.output_end);
      ASSERT_EQ(a.output_longs, b.output_longs);
      ASSERT_GT(a.output_longs, 0);
      for (int p = 0; p < 3; p++)
        for (int w = 0; w < a.output_longs; w++)
          EXPECT_EQ(plane_line_data[0x40][p][w], plane_line_data[0x41][p][w]) << "plane " << p << " word " << w;
    }
  }
}

TEST_F(DisplayFetch, ColourWritesAreRecordedFromColourClock24OnDisplayedLines) {
  to_line(30);  // above the first displayed line
  advance_to_hpos(60);
  const s32 before = next_colour_change;
  reg_write(0x180, 0x0F0);
  EXPECT_EQ(next_colour_change, before);
  EXPECT_EQ(colour_regs[0], 0x0F0);

  to_line(0x40);
  advance_to_hpos(20);
  reg_write(0x180, 0x00F);  // before colour clock 24: not recorded, the line shows it whole
  EXPECT_EQ(next_colour_change, before);
  advance_to_hpos(40);
  reg_write(0x182, 0xF123);  // bits 12-15 are not kept
  EXPECT_EQ(colour_regs[1], 0x123);
  ASSERT_EQ(next_colour_change, before + 1);
  const colour_change &c = colour_changes[change_set][before];
  EXPECT_EQ(c.hpos, 40u);
  EXPECT_EQ(c.register_number, 1u);
  EXPECT_EQ(c.value, 0x123u);
  // The same value again records nothing and keeps the snapshot.
  const s32 snapshot = remembered_snapshot;
  reg_write(0x182, 0x0123);
  EXPECT_EQ(next_colour_change, before + 1);
  EXPECT_EQ(remembered_snapshot, snapshot);
  // The line's snapshot holds the colours before the first recorded change.
  ASSERT_GE(current_decision.colour_snapshot, 0);
  EXPECT_EQ(colour_snapshots[change_set][current_decision.colour_snapshot].colour_regs[0], 0x00F);
  EXPECT_EQ(colour_snapshots[change_set][current_decision.colour_snapshot].colour_regs[1], 0x000);
}

TEST_F(DisplayFetch, FullChangeArraysDropRecordsAndAskForAFullRedraw) {
  display(0x1200, 0x38, 0xD0);
  to_line(0x40);
  advance_to_hpos(40);
  next_colour_change = colour_change_capacity - 1;
  full_redraw_count = 0;
  reg_write(0x180, 0x111);
  EXPECT_EQ(next_colour_change, colour_change_capacity);
  EXPECT_EQ(full_redraw_count, 0);
  reg_write(0x180, 0x222);
  EXPECT_EQ(next_colour_change, colour_change_capacity) << "dropped";
  EXPECT_EQ(full_redraw_count, 2);
  EXPECT_EQ(colour_regs[0], 0x222) << "the register itself still changes";

  // Sprite entries: the last one is kept for the first pixel of the entry after it.
  next_sprite_entry = sprite_entry_capacity - 1;
  full_redraw_count = 0;
  reg_write(0x140, 0x4080);  // SPR0POS: x 0x100
  reg_write(0x144, 0xFFFF);  // SPR0DATA: armed
  advance_to_hpos(200);
  reg_write(0x146, 0);  // the next sprite write collects the sprite
  EXPECT_EQ(next_sprite_entry, sprite_entry_capacity - 1);
  EXPECT_EQ(full_redraw_count, 2);
}

TEST_F(DisplayFetch, SpriteEntriesOrderAndSpacing) {
  display(0x1200, 0x38, 0xD0);
  to_line(0x40);
  advance_to_hpos(10);
  auto place = [](int n, u32 x, u16 data) {
    reg_write(0x140 + 8 * n, (0x40 << 8) | (x >> 1));
    reg_write(0x142 + 8 * n, (0x48 << 8) | (x & 1));
    reg_write(0x146 + 8 * n, 0);
    reg_write(0x144 + 8 * n, data);  // DATA last: armed
  };
  place(0, 0x100, 0x8000);
  place(1, 0x100, 0x8000);  // same x: sprite 1 is placed first, both share the pixels
  place(2, 0x100 + 40, 0x0001);  // more than 16 pixels past the entry's end: new entry
  place(3, 0x100 + 70, 0x8000);  // within 16 of the second entry's end: extends it
  place(4, 0x100 + 90, 0x8000);
  reg_write(0x142 + 8 * 4, 0x4800);  // CTL after DATA disarms sprite 4
  const s32 first = next_sprite_entry;
  advance_to_hpos(220);
  reg_write(0x146 + 8 * 7, 0);  // collects everything reached
  ASSERT_EQ(next_sprite_entry, first + 2);
  const sprite_entry *e = sprite_entries[change_set] + first;
  EXPECT_EQ(e[0].pos, 0x100);
  EXPECT_EQ(e[0].max, 0x110);
  EXPECT_EQ(e[1].pos, 0x100 + 40);
  EXPECT_EQ(e[1].max, 0x100 + 86);
  EXPECT_EQ(sprite_pixels[e[0].first_pixel], 0x1 | 0x4) << "sprites 0 and 1, DATA bit of each";
  EXPECT_EQ(sprite_pixels[e[1].first_pixel + 15], 0x1 << 4) << "sprite 2's last pixel";
  EXPECT_EQ(sprite_pixels[e[1].first_pixel + 30], 0x1 << 6) << "sprite 3's first pixel";
  EXPECT_EQ(e[2].first_pixel - e[1].first_pixel, 48) << "46 pixels rounded up to 4";
}

TEST_F(DisplayFetch, LineStatesFollowWhatChangedSinceThePreviousFrame) {
  fill_planes(2);
  display(0x2200, 0x38, 0xD0);
  std::vector<u8> states;
  static std::vector<u8> *seen;
  seen = &states;
  frame_end_hook = [] { seen->assign(line_states, line_states + display_lines); };
  // Point the planes at the top of every frame, as a copper list would.
  auto run_frame = [] {
    to_line(1);
    point_planes(2);
    to_line(0);
  };
  run_frame();
  run_frame();
  run_frame();
  ASSERT_EQ(states.size(), static_cast<std::size_t>(display_lines));
  EXPECT_EQ(states[0x60], line_state_unchanged);
  EXPECT_EQ(states[0x20], line_state_unchanged) << "a border line";
  // A plane word of line 0x60 and the colour of one line change.
  host_word(chip_ram, plane_base + (0x60 - 0x2C) * 40 + 6) ^= 0x0100;
  to_line(1);
  point_planes(2);
  to_line(0x70);
  advance_to_hpos(100);
  reg_write(0x182, 0xABC);
  to_line(0);
  EXPECT_EQ(states[0x60], line_state_changed);
  EXPECT_EQ(states[0x61], line_state_unchanged);
  EXPECT_EQ(states[0x70], line_state_changed);
  EXPECT_EQ(states[0x71], line_state_changed) << "its colours differ from the last frame";
  EXPECT_EQ(states[lines_per_frame], line_not_produced) << "the long frame's last line";
}

TEST_F(DisplayFetch, SpriteDmaReloadsControlWordsOnLine25AndFetchesDataFromVstart) {
  display(0x1200, 0x38, 0xD0);
  reg_write(0x096, 0x8020);  // sprite DMA too
  // Sprite 3: lines 0x30 to 0x31, two data lines, then the end.
  const u32 sprite = 0x8000;
  put_words(sprite, {0x3040, 0x3200, 0x1111, 0x2222, 0x3333, 0x4444, 0, 0});
  to_line(10);
  reg_write(0x120 + 4 * 3, sprite >> 16);
  reg_write(0x122 + 4 * 3, sprite & 0xFFFF);
  to_line(25);
  EXPECT_EQ(sprite_channels[3].pointer, sprite) << "no sprite DMA on lines 0-24";
  next_line();
  EXPECT_EQ(sprite_channels[3].pointer, sprite + 4);
  EXPECT_EQ(sprite_pos[3], 0x3040);
  EXPECT_EQ(sprite_ctl[3], 0x3200);
  EXPECT_EQ(sprite_channels[3].vstart, 0x30);
  EXPECT_EQ(sprite_channels[3].vstop, 0x32);
  EXPECT_EQ(sprite_channels[3].x, 0x80);
  EXPECT_EQ(sprite_channels[3].armed, 0);
  to_line(0x30);
  next_line();
  EXPECT_EQ(sprite_data[3], 0x1111);
  EXPECT_EQ(sprite_datb[3], 0x2222);
  EXPECT_EQ(sprite_channels[3].armed, 1);
  next_line();
  EXPECT_EQ(sprite_data[3], 0x3333);
  next_line();  // line 0x32: the next control words, which disarm it
  EXPECT_EQ(sprite_channels[3].pointer, sprite + 16);
  EXPECT_EQ(sprite_channels[3].armed, 0);
  EXPECT_EQ(armed_sprite_count, 0);
}
