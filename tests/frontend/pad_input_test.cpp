// The desktop pad stand-in: its keys become the handheld's pad-button events and held
// buttons, its keypad keys the stick, and every other event passes unchanged.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "core/machine.h"
#include "frontend/host_events.h"
#include "frontend/pad_controls.h"
#include "frontend/pad_input.h"
#include "keybuf/keybuf.h"

namespace {

class PadStandIn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    SDL_Event discard;
    while (SDL_PollEvent(&discard)) {
    }
    pad_standin_reset();
    reset_pad_controls();
    keybuf_reset();
    reset_host_input();
    run_request = 0;
  }
  void TearDown() override { pad_standin_reset(); }

  static void push_key(bool down, int symbol) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(symbol);
    // SDL copies the event, so the local may go out of scope. A failed assertion here leaves only
    // push_key; the calling test runs on.
    ASSERT_EQ(SDL_PushEvent(&event), 0);
  }

  struct seen {
    Uint8 type;
    int button_or_key;
    bool operator==(const seen &o) const { return type == o.type && button_or_key == o.button_or_key; }
  };
  static std::vector<seen> poll_all() {
    std::vector<seen> out;
    SDL_Event event;
    while (pad_poll_event(&event)) {
      if (event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP)
        out.push_back({event.type, event.jbutton.button});
      else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
        out.push_back({event.type, event.key.keysym.sym});
      else
        out.push_back({event.type, -1});
    }
    return out;
  }
};

TEST_F(PadStandIn, EveryKeyGivesItsPadButton) {
  ASSERT_EQ(pad_standin_present(), 1);
  const struct {
    int key;
    int button;
  } keys[] = {
      {SDLK_UP, pad_up},         {SDLK_DOWN, pad_down},     {SDLK_LEFT, pad_left},    {SDLK_RIGHT, pad_right},
      {SDLK_HOME, pad_triangle}, {SDLK_INSERT, pad_square}, {SDLK_PAGEUP, pad_circle}, {SDLK_END, pad_cross},
      {SDLK_F9, pad_l},          {SDLK_F10, pad_r},         {SDLK_F11, pad_start},    {SDLK_F12, pad_select},
      {SDLK_SCROLLOCK, pad_home}, {SDLK_PAUSE, pad_hold},
  };
  for (const auto &k : keys) {
    SCOPED_TRACE(k.key);
    push_key(true, k.key);
    EXPECT_EQ(poll_all(), (std::vector<seen>{{SDL_JOYBUTTONDOWN, k.button}}));
    EXPECT_EQ(pad_button_held(0, k.button), 1);
    // The pad is joystick 0 alone, so joystick 1 must not see the button.
    EXPECT_EQ(pad_button_held(1, k.button), 0);
    push_key(false, k.key);
    EXPECT_EQ(poll_all(), (std::vector<seen>{{SDL_JOYBUTTONUP, k.button}}));
    pad_standin_frame();
    EXPECT_EQ(pad_button_held(0, k.button), 0);
  }
}

TEST_F(PadStandIn, RepeatsMakeNoSecondEventAndOtherKeysPass) {
  push_key(true, SDLK_END);
  push_key(true, SDLK_END);
  push_key(true, SDLK_a);
  push_key(false, SDLK_a);
  // The second End press is dropped because the button is already down, while the A key keeps its
  // type and symbol.
  EXPECT_EQ(poll_all(), (std::vector<seen>{{SDL_JOYBUTTONDOWN, pad_cross}, {SDL_KEYDOWN, SDLK_a}, {SDL_KEYUP, SDLK_a}}));
}

TEST_F(PadStandIn, ATapShorterThanAFrameIsSeenByOneFrame) {
  push_key(true, SDLK_F12);
  push_key(false, SDLK_F12);
  poll_all();
  EXPECT_EQ(pad_button_held(0, pad_select), 1);
  pad_standin_frame();
  EXPECT_EQ(pad_button_held(0, pad_select), 0);
}

TEST_F(PadStandIn, KeypadKeysPushTheStick) {
  push_key(true, SDLK_KP4);
  EXPECT_TRUE(poll_all().empty());
  EXPECT_EQ(pad_axis(0, 0), -32768);
  EXPECT_EQ(pad_axis(0, 1), 0);
  push_key(true, SDLK_KP2);
  poll_all();
  EXPECT_EQ(pad_axis(0, 1), 32767);
  // Both keys go up first, so that the diagonal 9 alone sets the axes: right is 32767 and up is
  // -32768.
  push_key(false, SDLK_KP4);
  push_key(false, SDLK_KP2);
  push_key(true, SDLK_KP9);
  poll_all();
  EXPECT_EQ(pad_axis(0, 0), 32767);
  EXPECT_EQ(pad_axis(0, 1), -32768);
  EXPECT_EQ(pad_axis(1, 0), 0);
}

// Through the input poll: the stand-in's keys are pad buttons, never Amiga keys; Cross and
// Circle hold the mouse buttons until their release events.
TEST_F(PadStandIn, InThePollThePadKeysAreMouseButtonsNotAmigaKeys) {
  push_key(true, SDLK_END);
  push_key(true, SDLK_PAGEUP);
  poll_host_input();
  EXPECT_EQ(mouse_button[0], 1);
  EXPECT_EQ(mouse_button[2], 1);
  EXPECT_FALSE(keybuf_has_key());
  push_key(false, SDLK_END);
  push_key(false, SDLK_PAGEUP);
  poll_host_input();
  EXPECT_EQ(mouse_button[0], 0);
  EXPECT_EQ(mouse_button[2], 0);
  EXPECT_FALSE(keybuf_has_key());
  for (int code = 0; code < 256; code++) EXPECT_EQ(amiga_key_held[code], 0);
}

// The pad logic sees what the previous frame's events held: R+Left typed from the keys.
TEST_F(PadStandIn, KeysHoldACombinationForTheNextFrames) {
  push_key(true, SDLK_F10);
  push_key(true, SDLK_LEFT);
  poll_host_input();
  EXPECT_FALSE(keybuf_has_key());
  // The first poll only recorded R and Left as held. Each of these two types the 1 key, code 0x01,
  // as 0x02 (code * 2) for down and 0x03 for up.
  poll_host_input();
  poll_host_input();
  std::vector<u32> ring;
  while (keybuf_has_key()) ring.push_back(keybuf_take());
  EXPECT_EQ(ring, (std::vector<u32>{0x02, 0x03, 0x02, 0x03}));
}

// The drain after a menu still follows the keys, so a release thrown away there leaves no
// button held.
TEST_F(PadStandIn, DrainedReleasesLeaveNoButtonHeld) {
  push_key(true, SDLK_F12);
  poll_all();
  push_key(false, SDLK_F12);
  drain_host_events();
  pad_standin_frame();
  EXPECT_EQ(pad_button_held(0, pad_select), 0);
}

}  // namespace
