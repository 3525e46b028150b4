// The notice over the bottom of the machine's picture: a failed save of the disks' changes
// shows there, in the menus' text on the highlight colour, in every row push that crosses
// it, until the next press takes it away.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "core/machine.h"
#include "frontend/frontend_fixture.h"
#include "frontend/host_events.h"
#include "frontend/host_notice.h"
#include "frontend/host_video.h"
#include "frontend/menu_draw.h"
#include "io/change_file.h"
#include "keybuf/keybuf.h"

namespace {

class HostNotice : public ::testing::Test {
 protected:
  frontend_test::start_folder folder{true};

  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    host_screen = SDL_SetVideoMode(384, 216, 16, 0);
    ASSERT_NE(host_screen, nullptr) << SDL_GetError();
    reset_menu_drawing();
    prepare_menu_screen(0);  // the menu pictures, among them the font
    menu_inv_color = SDL_MapRGB(host_screen->format, 32, 32, 64);  // the default highlight
    ASSERT_EQ(open_machine_display(), 1);
    reset_change_files();
    reset_host_notice();
    reset_host_quit();
    keybuf_reset();
    run_request = 0;
  }
  void TearDown() override {
    reset_change_files();
    reset_host_notice();
    reset_menu_drawing();
    close_host_video();
    SDL_Quit();
  }

  // A frame's drawing of rows first to last, black, pushed as the machine's drawing does.
  static void draw_rows(int first, int last) {
    SDL_Rect r = {0, static_cast<Sint16>(first), 320, static_cast<Uint16>(last - first + 1)};
    SDL_FillRect(host_screen, &r, 0);
    SDL_LockSurface(host_screen);
    present_rows(first, last);
    SDL_UnlockSurface(host_screen);
  }
  static int pixels_in_row(int row, u32 value) {
    const u16 *p = reinterpret_cast<const u16 *>(static_cast<const u8 *>(host_screen->pixels) + row * host_screen->pitch);
    int n = 0;
    for (int x = 0; x < 320; x++) n += p[x] == value;
    return n;
  }
  static void press_a_key() {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_a;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
  }
};

TEST_F(HostNotice, AFailedSaveShowsUntilTheNextPress) {
  const int band = 216 - host_notice_rows;
  poll_host_input();
  draw_rows(0, 215);
  EXPECT_EQ(pixels_in_row(band, menu_inv_color), 0) << "no notice without a failure";

  std::snprintf(save_failure_reason, sizeof save_failure_reason, "%s", "No space left on device");
  save_failure_count++;
  poll_host_input();
  EXPECT_STREQ(host_notice_text(), "Disk not saved (No space left on device)");
  draw_rows(0, 100);
  EXPECT_EQ(pixels_in_row(band, menu_inv_color), 0) << "rows away from the notice do not draw it";
  draw_rows(band + 4, 215);
  EXPECT_EQ(pixels_in_row(band, menu_inv_color), 320) << "the band above the text row";
  const int text_row = band + 2 + 1;  // inside the glyphs
  EXPECT_GT(pixels_in_row(text_row, menu_inv_color), 0);
  EXPECT_LT(pixels_in_row(text_row, menu_inv_color), 320) << "the text is drawn over the band";

  // The same failure does not bring it back; the next press takes it away.
  press_a_key();
  poll_host_input();
  EXPECT_STREQ(host_notice_text(), "");
  draw_rows(0, 215);
  EXPECT_EQ(pixels_in_row(band, menu_inv_color), 0);
  poll_host_input();
  EXPECT_STREQ(host_notice_text(), "");
}

TEST_F(HostNotice, ALongReasonIsCutToThePicturesWidth) {
  show_host_notice("Disk not saved (a reason far longer than the forty characters of a row)");
  EXPECT_EQ(std::strlen(host_notice_text()), 40u);
}

}  // namespace
