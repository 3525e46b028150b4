// Frame completion: the fixed frame-skip ratio, automatic pacing against a clock of the
// test's own (also across the wrap of the tick counter), the quit taken at a frame end,
// and the pad's display nudge.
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
  u32 seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (u32 a = 0; a < 0x40000; a += 2) host_word(chip_ram, a) = static_cast<u16>(next());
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
