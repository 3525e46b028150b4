// The line end and the frame end: frame lengths, the interlace toggle, the vertical blank,
// the disk check every fifth frame, the quit taken at a frame end and the joystick fire.
#include "chipset/seams.h"
#include "chipset_fixture.h"
#include "host/host_input.h"

namespace {

class LineEndTest : public ChipsetTest {
 protected:
  // Lines from now to the next frame end.
  static int lines_to_frame_end() {
    const u32 frames = frame_end_count;
    int lines = 0;
    while (frame_end_count == frames) {
      next_line();
      lines++;
    }
    return lines;
  }
};

struct frame_case {
  const char *what;
  int speed;
  u16 long_frame_word;
  int lines;
};

TEST_F(LineEndTest, FrameLengths) {
  const frame_case cases[] = {
      {"short frame", 0, 0, 312},
      {"long frame", 0, 0x8000, 313},
      {"line table 2 skips lines", 3, 0, 270},
      {"line table 3 skips more", 5, 0, 244},
  };
  for (int sound : {0, 2}) {
    for (const frame_case &c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (sound ? ", sound on" : ", sound off"));
      sound_output_level = sound;
      cpu_speed = c.speed;
      apply_cpu_speed();
      lines_to_frame_end();  // to the start of a frame
      ASSERT_EQ(line_number, 0);
      long_frame = c.long_frame_word;
      EXPECT_EQ(lines_to_frame_end(), c.lines);
      EXPECT_EQ(line_number, 0);
    }
  }
  sound_output_level = 0;
  cpu_speed = 0;
  apply_cpu_speed();
}

TEST_F(LineEndTest, InterlaceAlternatesFrameLengths) {
  reg_write(0x100, 0x0004);  // BPLCON0 interlace
  lines_to_frame_end();
  const u16 first = long_frame;
  const int a = lines_to_frame_end();
  const int b = lines_to_frame_end();
  EXPECT_NE(long_frame, first ^ 0x8000) << "toggled twice";
  EXPECT_EQ(a + b, 312 + 313);
  EXPECT_EQ(a, first ? 313 : 312);
}

TEST_F(LineEndTest, VposwSetsTheLongFrameBit) {
  reg_write(0x02A, 0x8000);
  EXPECT_EQ(long_frame, 0x8000);
  EXPECT_EQ(long_frame_written, 1);
  EXPECT_EQ(reg_read(0x004) & 0x8000, 0x8000u);
  EXPECT_EQ(lines_to_frame_end(), 313);
  EXPECT_EQ(long_frame_written, 0) << "cleared at the frame end";
  reg_write(0x02A, 0x8000);  // no change, no flag
  EXPECT_EQ(long_frame_written, 0);
}

TEST_F(LineEndTest, FrameEndRaisesVerticalBlank) {
  INTENA = 0x4020;
  lines_to_frame_end();
  EXPECT_EQ(INTREQ & int_vertb, int_vertb);
  EXPECT_EQ(live_context.pending_levels, 0x08);
  EXPECT_EQ(line_number, 0);
}

TEST_F(LineEndTest, DiskCheckEveryFifthFrame) {
  // The countdown is set to 5 (and stepped to 4) only by a frame end that ran the check.
  std::vector<int> checked;
  for (int frame = 1; frame <= 16; frame++) {
    lines_to_frame_end();
    if (disk_check_countdown == 4) checked.push_back(frame);
  }
  EXPECT_EQ(checked, (std::vector<int>{1, 6, 11, 16}));
}

TEST_F(LineEndTest, QuitTakenAtAFrameEndLeavesCopperAndDisksAlone) {
  lines_to_frame_end();
  const s32 countdown = disk_check_countdown;
  copper_pc = 0x1234;
  copper_state = copper_stopped;
  run_request = -1;
  const u32 frames = frame_end_count;
  while (frame_end_count == frames) advance_machine_time(event_slots[slot_line_end].due_time - machine_time);
  EXPECT_EQ(run_request, 1);
  EXPECT_TRUE(cpu_service_flags & service_leave_slice);
  EXPECT_EQ(copper_pc, 0x1234u);
  EXPECT_EQ(disk_check_countdown, countdown);
}

TEST_F(LineEndTest, FrameEndRestartsTheCopper) {
  COP1LC = 0x3000;
  copper_pc = 0x1234;
  lines_to_frame_end();
  EXPECT_EQ(copper_pc, 0x3000u);
  EXPECT_EQ(copper_state, copper_fetch_first);
}

int sampled_fire;
void sample_port(int port, int *direction, int *fire) {
  *direction = port == 1 ? 0x0101 : 0x0202;
  *fire = sampled_fire;
}

TEST_F(LineEndTest, JoystickFireSetsTheLeftButtonOnlyWhenItChanges) {
  joystick_port_sampler = sample_port;
  joy0_fire_seen = 0;
  sampled_fire = 1;
  lines_to_frame_end();
  EXPECT_EQ(joy0dat_value, 0x0101);
  EXPECT_EQ(joy1dat_value, 0x0202);
  EXPECT_EQ(mouse_button[0], 1);
  mouse_button[0] = 0;  // released on the host, fire still held
  lines_to_frame_end();
  EXPECT_EQ(mouse_button[0], 0);
  sampled_fire = 0;
  mouse_button[0] = 1;
  lines_to_frame_end();
  EXPECT_EQ(mouse_button[0], 0);
}

}  // namespace
