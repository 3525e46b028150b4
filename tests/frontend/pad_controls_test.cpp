// The pad while the machine runs: its key combinations, mouse, picture nudge, turbo, the
// Select guard, and the joystick ports. The pad's buttons are held through the desktop
// stand-in, as its keys would hold them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <initializer_list>
#include <vector>

#include "chipset/audio.h"
#include "chipset/chipset.h"
#include "chipset/display.h"
#include "core/machine.h"
#include "frontend/host_events.h"
#include "frontend/host_joystick.h"
#include "frontend/host_sound.h"
#include "frontend/options_menu.h"
#include "frontend/pad_controls.h"
#include "frontend/pad_input.h"
#include "keybuf/keybuf.h"

namespace {

std::vector<u32> ring_contents() {
  std::vector<u32> events;
  while (keybuf_has_key()) events.push_back(keybuf_take());
  return events;
}

class PadControls : public ::testing::Test {
 protected:
  void SetUp() override {
    keybuf_reset();
    reset_host_input();
    pad_standin_reset();
    reset_pad_controls();
    reset_options_menu();
    reset_stick_limits();
    run_request = 0;
    machine_started = 1;
    cpu_speed = 3;
    apply_cpu_speed();
  }
  void TearDown() override {
    pad_standin_reset();
    run_request = 0;
    cpu_speed = 0;
    apply_cpu_speed();
  }

  static void hold(std::initializer_list<int> buttons) {
    for (int b : buttons) pad_standin_set_button(b, 1);
  }
  static void release_all() {
    for (int b = 0; b < pad_button_count; b++) pad_standin_set_button(b, 0);
    pad_standin_frame();
  }
};

struct combo_case {
  const char *name;
  std::vector<int> buttons;
  std::vector<u32> one_frame;  // key events of one frame
};

// Every combination types its key pressed and released within the frame, once per frame
// for as long as it is held.
TEST_F(PadControls, CombinationTableOverHeldFrames) {
  const combo_case cases[] = {
      {"R+Left is 1", {pad_r, pad_left}, {0x02, 0x03}},
      {"R+Right is 2", {pad_r, pad_right}, {0x04, 0x05}},
      {"L+Left is F7", {pad_l, pad_left}, {0xAC, 0xAD}},
      {"L+Up is F8", {pad_l, pad_up}, {0xAE, 0xAF}},
      {"L+Right is F9", {pad_l, pad_right}, {0xB0, 0xB1}},
      {"L+Down is F10", {pad_l, pad_down}, {0xB2, 0xB3}},
      {"Start+L is F1", {pad_start, pad_l}, {0xA0, 0xA1}},
      {"Start+R is F2", {pad_start, pad_r}, {0xA2, 0xA3}},
      {"Start+Left is F3", {pad_start, pad_left}, {0xA4, 0xA5}},
      {"Start+Up is F4", {pad_start, pad_up}, {0xA6, 0xA7}},
      {"Start+Right is F5", {pad_start, pad_right}, {0xA8, 0xA9}},
      {"Start+Down is F6", {pad_start, pad_down}, {0xAA, 0xAB}},
      {"R+Circle is Return", {pad_r, pad_circle}, {0x88, 0x89}},
      {"R+Cross is left Shift", {pad_r, pad_cross}, {0xC0, 0xC1}},
      {"R+Square is left Alt", {pad_r, pad_square}, {0xC8, 0xC9}},
      {"R+Triangle is Escape only", {pad_r, pad_triangle}, {0x8A, 0x8B}},
      {"L+Circle is Backspace", {pad_l, pad_circle}, {0x82, 0x83}},
      {"L+Cross is minus", {pad_l, pad_cross}, {0x16, 0x17}},
      {"L+Square is p", {pad_l, pad_square}, {0x32, 0x33}},
      {"L+Triangle is s only", {pad_l, pad_triangle}, {0x42, 0x43}},
      {"Triangle alone is Space", {pad_triangle}, {0x80, 0x81}},
      {"two at once are both released", {pad_r, pad_left, pad_right}, {0x02, 0x04, 0x03, 0x05}},
      {"L+R+Circle types Return and Backspace", {pad_l, pad_r, pad_circle}, {0x88, 0x82, 0x89, 0x83}},
      {"Cross alone types nothing", {pad_cross}, {}},
  };
  for (const combo_case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (int b : c.buttons) pad_standin_set_button(b, 1);
    constexpr int frames = 3;
    for (int f = 0; f < frames; f++) apply_pad_controls();
    std::vector<u32> expected;
    for (int f = 0; f < frames; f++) expected.insert(expected.end(), c.one_frame.begin(), c.one_frame.end());
    EXPECT_EQ(ring_contents(), expected);
    for (int code = 0; code < 256; code++) EXPECT_EQ(amiga_key_held[code], 0) << "key " << code << " left down";
    release_all();
    TearDown();
  }
}

TEST_F(PadControls, AKeyHeldOnTheKeyboardIsNotPressedAgainButIsReleased) {
  amiga_key_held[0x40] = 1;  // Space held on the host keyboard
  hold({pad_triangle});
  apply_pad_controls();
  EXPECT_EQ(ring_contents(), (std::vector<u32>{0x81}));
  EXPECT_EQ(amiga_key_held[0x40], 0);
}

TEST_F(PadControls, DpadMovesTheMouseAndCrossCircleHoldItsButtons) {
  hold({pad_down, pad_right, pad_cross});
  apply_pad_controls();
  apply_pad_controls();
  EXPECT_EQ(mouse_count_x, 12);
  EXPECT_EQ(mouse_count_y, 12);
  EXPECT_EQ(mouse_button[0], 1);
  EXPECT_EQ(mouse_button[2], 0);
  release_all();
  hold({pad_up, pad_left, pad_circle});
  apply_pad_controls();
  EXPECT_EQ(mouse_count_x, 6);
  EXPECT_EQ(mouse_count_y, 6);
  EXPECT_EQ(mouse_button[2], 1);
  // Released on the pad, the buttons stay set: only the pad's button-up events clear them.
  release_all();
  apply_pad_controls();
  EXPECT_EQ(mouse_button[0], 1);
  EXPECT_EQ(mouse_button[2], 1);
}

TEST_F(PadControls, RWithUpNudgesThePictureAndMovesTheMouse) {
  const s32 before = display_nudge;
  hold({pad_r, pad_up});
  apply_pad_controls();
  EXPECT_EQ(display_nudge, before + 1);
  EXPECT_EQ(mouse_count_y, -6);
  release_all();
  hold({pad_r, pad_down});
  apply_pad_controls();
  apply_pad_controls();
  EXPECT_EQ(display_nudge, before - 1);
  display_nudge = before;
}

TEST_F(PadControls, TurboWhileLAndRAreHeldThenTheOptionsReturn) {
  opt_throttle = 2;
  opt_frameskip = 4;
  hold({pad_l, pad_r});
  apply_pad_controls();
  EXPECT_EQ(turbo_held, 1);
  EXPECT_EQ(cpu_speed, 6);
  EXPECT_EQ(frameskip_setting, 80);
  EXPECT_EQ(live_sound_mode, 0);
  apply_pad_controls();
  EXPECT_EQ(cpu_speed, 6);

  release_all();
  apply_pad_controls();
  EXPECT_EQ(turbo_held, 0);
  EXPECT_EQ(cpu_speed, 2);
  EXPECT_EQ(frameskip_setting, 4);
  EXPECT_EQ(live_sound_mode, 2);
  EXPECT_EQ(output_sample_period, sample_period_for_speed(2));
}

TEST_F(PadControls, LeavingTurboWithSoundOffLeavesItOffAndUntuned) {
  opt_sound = 0;
  hold({pad_l, pad_r});
  apply_pad_controls();
  output_sample_period = 12345;
  release_all();
  apply_pad_controls();
  EXPECT_EQ(live_sound_mode, 0);
  EXPECT_EQ(output_sample_period, 12345u);
}

// Select opens the menu only while the machine runs with nothing pending (a menu here
// would need a screen; the test would stop in it).
TEST_F(PadControls, SelectDoesNothingWhileAResetOrQuitIsPending) {
  for (int pending : {2, -1, 1}) {
    run_request = pending;
    machine_started = 0;
    hold({pad_select});
    apply_pad_controls();
    EXPECT_EQ(machine_started, 0) << "run_request " << pending;
    EXPECT_EQ(run_request, pending);
    release_all();
  }
}

// Keys typed in the frame in which a menu opens: the drain after the menu takes their
// key-down events from the ring, so they are recorded as up again and never released.
TEST_F(PadControls, ForgottenCombinationKeysAreUpWithoutKeyUpEvents) {
  hold({pad_r, pad_left});
  type_combo_key(SDLK_1);
  type_combo_key(SDLK_ESCAPE);
  EXPECT_EQ(amiga_key_held[0x01], 1);
  EXPECT_EQ(amiga_key_held[0x45], 1);
  keybuf_clear();
  forget_combo_keys();
  EXPECT_EQ(combo_key_pending, no_combo_key);
  EXPECT_EQ(amiga_key_held[0x01], 0);
  EXPECT_EQ(amiga_key_held[0x45], 0);
  release_combo_keys();
  EXPECT_TRUE(ring_contents().empty());
}

TEST_F(PadControls, AnUnmappedSymbolIsPendingButNeverPressed) {
  type_combo_key(SDLK_F11);
  EXPECT_EQ(combo_key_pending, -1);
  release_combo_keys();
  EXPECT_TRUE(ring_contents().empty());
  EXPECT_EQ(combo_key_pending, no_combo_key);
}

TEST(StickThirds, SplitTheRangeSeen) {
  const struct {
    int value, least, greatest, third;
  } cases[] = {
      {0, 0, 0, 0},              // nothing seen yet: centred
      {-32768, -32768, 32767, -1},
      {-10924, -32768, 32767, -1},  // below least + range / 3 (-10923)
      {-10923, -32768, 32767, 0},
      {10921, -32768, 32767, 0},    // least + 2 * range / 3 is 10922
      {10922, -32768, 32767, 0},
      {10923, -32768, 32767, 1},
      {32767, -32768, 32767, 1},
      {0, -32768, 0, 1},  // only the left end seen: the middle reads as right
  };
  for (const auto &c : cases)
    EXPECT_EQ(stick_third(c.value, c.least, c.greatest), c.third) << c.value << " in " << c.least << ".." << c.greatest;
}

TEST_F(PadControls, JoystickPortDirectionBitsAndFire) {
  int direction = -1;
  int fire = -1;
  // The first sample reads centred wherever the stick is.
  pad_standin_set_stick(-1, 0);
  sample_joystick_port(0, &direction, &fire);
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(fire, 0);
  // Both ends seen: the middle third is centred.
  pad_standin_set_stick(1, 1);
  sample_joystick_port(0, &direction, &fire);
  pad_standin_set_stick(-1, -1);
  sample_joystick_port(0, &direction, &fire);
  pad_standin_set_stick(0, 0);
  sample_joystick_port(0, &direction, &fire);
  EXPECT_EQ(direction, 0);

  const struct {
    const char *name;
    int dx, dy;
    std::vector<int> buttons;
    int direction, fire;
  } cases[] = {
      {"right", 1, 0, {}, 0x0003, 0},
      {"left", -1, 0, {}, 0x0300, 0},
      {"up", 0, -1, {}, 0x0100, 0},
      {"down", 0, 1, {}, 0x0001, 0},
      {"down and right", 1, 1, {}, 0x0002, 0},
      {"up and left", -1, -1, {}, 0x0200, 0},
      {"stick left with the D-pad's right", -1, 0, {pad_right}, 0x0303, 0},
      {"D-pad up", 0, 0, {pad_up}, 0x0100, 0},
      {"Cross pushes up", 0, 0, {pad_cross}, 0x0100, 0},
      {"Square and Circle fire", 0, 0, {pad_square, pad_circle}, 0, 3},
      {"Circle alone", 0, 0, {pad_circle}, 0, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    pad_standin_set_stick(c.dx, c.dy);
    for (int b : c.buttons) pad_standin_set_button(b, 1);
    sample_joystick_port(0, &direction, &fire);
    EXPECT_EQ(direction, c.direction);
    EXPECT_EQ(fire, c.fire);
    release_all();
  }
}

TEST_F(PadControls, ThePortOfAMissingJoystickReadsCentredWithoutFire) {
  ASSERT_EQ(host_joysticks[1], nullptr);
  hold({pad_left, pad_square});  // the pad is joystick 0, not 1
  pad_standin_set_stick(-1, 0);
  int direction = -1;
  int fire = -1;
  sample_joystick_port(1, &direction, &fire);
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(fire, 0);
}

}  // namespace
