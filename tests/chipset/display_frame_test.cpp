// Frame completion: the fixed frame-skip ratio, automatic pacing against a clock of the
// test's own (also across the wrap of the tick counter), the quit taken at a frame end,
// and the pad's display nudge.
#include <algorithm>
#include <cstring>
#include <vector>

#include "chipset/chipset_fixture.h"
#include "chipset/display.h"
#include "chipset/display_fixture.h"
#include "chipset/seams.h"

namespace {

u32 fake_now;
std::vector<u32> delays;
u32 fake_ticks() { return fake_now; }
void fake_delay(u32 ms) {
  delays.push_back(ms);
  fake_now += ms;
}

class FramePacing : public ChipsetTest {
 protected:
  void SetUp() override {
    ChipsetTest::SetUp();
    frame_pacing_clock = {fake_ticks, fake_delay};
    delays.clear();
  }
  void TearDown() override {
    frame_pacing_clock = {host_ticks_ms, host_delay_ms};
    frameskip_setting = 0;
    ChipsetTest::TearDown();
  }
  // The frame-skip state after each frame end, the clock stepped by the given ms before
  // each.
  static std::vector<s32> frame_ends(const std::vector<u32> &steps) {
    std::vector<s32> skips;
    for (u32 step : steps) {
      fake_now += step;
      finish_frame(0, 0);
      skips.push_back(frame_skip_count);
    }
    return skips;
  }
  static std::vector<s32> frame_ends(int n, u32 step) { return frame_ends(std::vector<u32>(n, step)); }
};

}  // namespace

TEST_F(FramePacing, FixedSettingDrawsOneFrameInNPlusOne) {
  for (int n : {0, 1, 2, 5}) {
    frameskip_setting = n;
    frame_skip_count = 0;
    std::vector<int> drawn;
    for (int f = 0; f < 13; f++) {
      if (frame_skip_count == 0) drawn.push_back(f);
      finish_frame(0, 0);
    }
    std::vector<int> want;
    for (int f = 0; f < 13; f += n + 1) want.push_back(f);
    EXPECT_EQ(drawn, want) << "frameskip " << n;
  }
}

TEST_F(FramePacing, LateFramesAreSkippedFiveInARowAtMost) {
  frameskip_setting = -1;
  fake_now = 1000;
  reset_frame_pacing();
  // Each frame takes the host 40 ms: always more than 10 ms late.
  const std::vector<s32> skips = frame_ends(12, 40);
  EXPECT_EQ(skips, (std::vector<s32>{1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(pacing_target_ms, fake_now + 2) << "the drawn frame restarts the pacing from now";
  EXPECT_TRUE(delays.empty());
}

TEST_F(FramePacing, EarlyFramesSleepToTwentyMilliseconds) {
  frameskip_setting = -1;
  fake_now = 5000;
  reset_frame_pacing();
  const std::vector<s32> skips = frame_ends(4, 0);  // the host needs no time at all
  EXPECT_EQ(skips, (std::vector<s32>{0, 0, 0, 0}));
  EXPECT_EQ(delays, (std::vector<u32>{20, 20, 20, 20}));
  EXPECT_EQ(fake_now, 5080u);
  // Up to 10 ms early or late nothing sleeps and every frame is drawn: 9 ms early, on
  // time, 9 ms late, on time.
  delays.clear();
  EXPECT_EQ(frame_ends({11, 29, 29, 11}), (std::vector<s32>{0, 0, 0, 0}));
  EXPECT_TRUE(delays.empty());
}

TEST_F(FramePacing, TickCounterWrapIsNoLateness) {
  frameskip_setting = -1;
  fake_now = 0xFFFFFFFFu - 45;
  reset_frame_pacing();
  // On time across the wrap: neither late nor early.
  EXPECT_EQ(frame_ends(6, 20), (std::vector<s32>(6, 0)));
  EXPECT_TRUE(delays.empty());
  EXPECT_LT(fake_now, 100u);
  // And a frame that really is late after the wrap is still seen as late.
  EXPECT_EQ(frame_ends(1, 40), (std::vector<s32>{1}));
}

TEST_F(FramePacing, NudgeKeepsTheDrawnLinesInsideTheFrame) {
  for (int i = 0; i < 100; i++) nudge_display_start(1);
  EXPECT_EQ(display_nudge, display_lines - first_display_line - host_row_count);
  finish_frame(0, 0);  // the next drawn frame starts with it
  EXPECT_EQ(first_drawn_line + host_row_count - 1, display_lines - 1);
  for (int i = 0; i < 200; i++) nudge_display_start(-1);
  EXPECT_EQ(display_nudge, -first_display_line);
  finish_frame(0, 0);
  EXPECT_EQ(first_drawn_line, 0);
  display_nudge = 0;
}

TEST_F(DisplayPicture, QuitIsTakenAfterTheFrameIsDrawnAndNothingIsDrawnLater) {
  harness::machine_options options;
  options.frameskip_setting = 1;
  const u32 drawn_before = frames_drawn;
  ASSERT_TRUE(run_program("display_copper", 5, options));
  // Frames 1, 3 and 5 are drawn (one in two); the fifth frame end took the quit request.
  EXPECT_EQ(frames_drawn - drawn_before, 3u);
  EXPECT_EQ(run_request, 1);
  EXPECT_EQ(drawing_suspended & 2, 2u);
  const u32 drawn = frames_drawn;
  run_request = 0;
  frameskip_setting = 0;
  for (int i = 0; i < 3; i++) finish_frame(0, 0);
  EXPECT_EQ(frames_drawn, drawn);
  EXPECT_EQ(frame_skip_count, 1);
  run_request = 0;
}

namespace {

// A fixed stream of numbers that look random, and chip RAM's first 256 KB filled from it.
struct number_stream {
  u32 seed;
  u32 operator()() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  }
};
void fill_chip_ram(number_stream &next) {
  for (u32 a = 0; a < 0x40000; a += 2) host_word(chip_ram, a) = static_cast<u16>(next());
}

class DisplayStress : public ChipsetTest {
 protected:
  void SetUp() override {
    ChipsetTest::SetUp();
    ASSERT_EQ(start_sdl_video(), 1);
    ASSERT_EQ(open_machine_display(), 1);
    chipset_reset();  // the drawing lays its rows out on the new screen
  }
  void TearDown() override {
    close_host_video();
    display_nudge = 0;
    ChipsetTest::TearDown();
  }
};

}  // namespace

// Whatever a program writes to the display, sprite and colour registers, at whatever beam
// position, with garbage in chip RAM for the DMA to fetch, the display stays inside its
// buffers (the sanitizer build checks every access) and its records inside their bounds.
TEST_F(DisplayStress, RandomDisplayWritesStayInsideTheBuffers) {
  number_stream next{12345};
  fill_chip_ram(next);
  const u32 drawn_before = frames_drawn;
  for (int frame = 0; frame < 6; frame++) {
    nudge_display_start((next() & 1) ? 1 : -1);
    for (int line = 0; line < 313; line++) {
      for (int k = next() % 12; k > 0; k--) {
        const u32 c = next() % 226;
        if (c > hpos()) advance_to_hpos(c);
        u32 reg;
        switch (next() % 4) {
          case 0: reg = 0x08E + 2 * (next() % 5); break;   // window, fetch window, DMACON
          case 1: reg = 0x0E0 + 2 * (next() % 48); break;  // plane pointers to BPLxDAT
          case 2: reg = 0x120 + 2 * (next() % 48); break;  // sprites
          default: reg = 0x180 + 2 * (next() % 32); break;
        }
        u32 value = next() & 0xFFFF;
        if (reg == 0x096) value = (value & 0x0320) | ((next() & 1) ? 0x8000 : 0);
        if (reg >= 0x0E0 && reg < 0x100 && !(reg & 2)) value &= 0x1F;  // inside the chip RAM
        reg_write(reg, value);
      }
      next_line();
      ASSERT_LE(line_decisions[current_line_index].output_longs, plane_line_words);
      ASSERT_LE(line_decisions[current_line_index].plane_count, data_planes);
      ASSERT_LT(next_sprite_entry, sprite_entry_capacity);
      ASSERT_LE(next_colour_change, colour_change_capacity);
      ASSERT_LE(next_colour_snapshot, colour_snapshot_capacity);
    }
  }
  EXPECT_GE(frames_drawn - drawn_before, 5u);
}

namespace {

// The drawn rows against a model that paints one pixel at a time from the line records: the
// colour index of each pixel from the plane bits, the colour register in force at its place
// (the line's snapshot, then each colour change from native x 2 * hpos - 64 on), and colour
// 0 outside the playfield. Lines without output are left out. Counts the rows checked.
int painted_rows;
int row_mismatches;

void check_drawn_rows() {
  for (s32 row = 0; row < host_row_count; row++) {
    const s32 line = first_drawn_line + row;
    const line_decision &d = line_decisions[line];
    if (d.output_start == -1 || line_states[line] == line_not_produced) continue;
    const line_draw_info &info = line_draw_infos[change_set][line];
    const s32 ddf_left = 2 * d.output_start - 55;
    const s32 ddf_right = 2 * d.output_end - 55;
    const s32 first = std::max(d.window_first, ddf_left);
    const s32 last = std::max(first, std::min(d.window_last, ddf_right));
    u16 regs[32];
    std::memcpy(regs, colour_snapshots[change_set][d.colour_snapshot].colour_regs, sizeof regs);
    s32 next_change = info.first_colour_change;
    const u16 *pixels = reinterpret_cast<const u16 *>(screen_pixels + static_cast<std::size_t>(row) * screen_pitch);
    for (s32 x = visible_first_x; x < visible_end_x; x++) {
      for (; next_change < info.last_colour_change; next_change++) {
        const colour_change &c = colour_changes[change_set][next_change];
        if (2 * static_cast<s32>(c.hpos) - 64 > x) break;
        if (c.register_number < 32) regs[c.register_number] = static_cast<u16>(c.value);
      }
      u32 index = 0;
      if (x >= first && x < last) {
        const s32 i = (x - ddf_left) << d.plane_res;  // every second pixel of a high-resolution line
        for (s32 p = 0; p < d.plane_count; p++)
          index |= ((plane_line_data[line][p][i / 32] >> (31 - i % 32)) & 1) << p;
      }
      const u16 want = index < 32 ? static_cast<u16>(colour_table[regs[index]]) : 0;
      if (pixels[x - visible_first_x] != want && row_mismatches++ < 5)
        ADD_FAILURE() << "line " << line << " host x " << x - visible_first_x << ": 0x" << std::hex
                      << pixels[x - visible_first_x] << ", expected 0x" << want << " (index " << std::dec << index << ")";
    }
    painted_rows++;
  }
}

}  // namespace

// Random planes in both resolutions, up to six (the sixth gives indices of 32 and more, which
// show host pixel 0), all 32 colours set before each line and one of them changed at a
// random place inside the picture: every pixel of the drawn rows is what the model paints.
TEST_F(DisplayStress, PlayfieldRowsShowEachPixelInTheColourInForceThere) {
  number_stream next{4242};
  fill_chip_ram(next);
  reg_write(0x08E, 0x2C81);
  reg_write(0x090, 0x2CC1);
  reg_write(0x096, 0x8380);  // bitplane and copper DMA on
  painted_rows = 0;
  row_mismatches = 0;
  frame_drawn_hook = check_drawn_rows;
  for (u16 bplcon0 : {u16{0x5200}, u16{0x6200}, u16{0xC200}, u16{0x4200}}) {  // 5 and 6 lores, 4 hires and lores
    const bool hires = bplcon0 & 0x8000;
    reg_write(0x092, hires ? 0x3C : 0x38);
    reg_write(0x094, 0xD0);
    reg_write(0x100, bplcon0);
    for (s32 n = 0; n < lines_per_frame; n++) {
      if (line_number == 0)
        for (u32 p = 0; p < 6; p++) {
          reg_write(0x0E0 + 4 * p, 1);
          reg_write(0x0E2 + 4 * p, 0x2000 * p);
        }
      for (u32 reg = 0x180; reg < 0x1C0; reg += 2) reg_write(reg, next() & 0xFFF);
      advance_to_hpos(60 + next() % 150);
      reg_write(0x180 + 2 * (next() % 32), next() & 0xFFF);
      next_line();
    }
  }
  frame_drawn_hook = nullptr;
  EXPECT_GE(painted_rows, 3 * 200) << "too few rows with a playfield were drawn";
}
