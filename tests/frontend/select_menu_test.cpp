// The options menu opened with Select while the machine runs, driven by pad-button events
// queued before it opens, with the project's menu pictures: what it hands to the machine
// for run, reset (with and without a new disk-saving choice) and eject, and the screen it
// hands back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "chipset/chipset.h"
#include "core/machine.h"
#include "frontend/file_browser.h"
#include "frontend/frontend_fixture.h"
#include "frontend/host_events.h"
#include "frontend/host_video.h"
#include "frontend/menu_draw.h"
#include "frontend/options_menu.h"
#include "frontend/osk.h"
#include "frontend/pad_controls.h"
#include "frontend/pad_input.h"
#include "io/diskfile.h"
#include "io/floppy.h"
#include "keybuf/keybuf.h"
#include "platform/platform.h"

namespace {

class SelectMenu : public ::testing::Test {
 protected:
  frontend_test::start_folder folder{true};

  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    host_screen = SDL_SetVideoMode(384, 216, 16, 0);
    ASSERT_NE(host_screen, nullptr) << SDL_GetError();
    reset_menu_drawing();
    reset_options_menu();
    reset_pad_controls();
    reset_host_input();
    keybuf_reset();
    floppy_init();
    machine_started = 1;
    run_request = 0;
    std::strcpy(disk_path_df0, "./disks/df0.adf");
    std::strcpy(disk_path_df1, "./disks/df1.adf");
    std::strcpy(menu_df0_choice, "./games/one.adf");
    std::strcpy(menu_df1_choice, "./games/two.adf");
  }
  void TearDown() override {
    pad_standin_reset();
    osk_unload();
    reset_menu_drawing();
    reset_file_browser();
    reset_options_menu();
    host_screen = nullptr;
    SDL_Quit();
    run_request = 0;
    cpu_service_flags = 0;
    cpu_speed = 0;
    apply_cpu_speed();
    floppy_init();
  }

  // The buttons pressed in the menu's first frame, then Select held for one frame.
  static void select_with(std::initializer_list<int> buttons) {
    for (int b : buttons) {
      SDL_Event e;
      std::memset(&e, 0, sizeof e);
      e.type = SDL_JOYBUTTONDOWN;
      e.jbutton.button = static_cast<Uint8>(b);
      ASSERT_EQ(SDL_PushEvent(&e), 0);
    }
    pad_standin_set_button(pad_select, 1);
    apply_pad_controls();
    pad_standin_set_button(pad_select, 0);
    pad_standin_frame();
  }
};

TEST_F(SelectMenu, RunHandsTheChoicesToTheDrives) {
  opt_throttle = 1;
  select_with({pad_l});
  EXPECT_STREQ(drive_request_path[0], "./games/one.adf");
  EXPECT_STREQ(drive_request_path[1], "./games/two.adf");
  EXPECT_EQ(disk_path_changed[0], 1);
  EXPECT_EQ(disk_path_changed[1], 1);
  EXPECT_EQ(run_request, 0);
  EXPECT_EQ(cpu_speed, 1);
  EXPECT_NE(osk_picture, nullptr);  // the keyboard pictures are back
  const platform_clock_frequency clock = platform_clock_setting();
  EXPECT_EQ(clock.cpu_mhz, 333);
  EXPECT_EQ(clock.ram_mhz, 333);
  EXPECT_EQ(clock.bus_mhz, 166);
}

TEST_F(SelectMenu, ResetWithDiskSavingUnchangedKeepsTheImagePaths) {
  select_with({pad_r});
  EXPECT_EQ(run_request, 2);
  EXPECT_NE(cpu_service_flags & service_leave_slice, 0u);
  EXPECT_STREQ(disk_path_df0, "./disks/df0.adf");
  EXPECT_STREQ(disk_path_df1, "./disks/df1.adf");
  EXPECT_STREQ(drive_request_path[0], "./games/one.adf");
  EXPECT_EQ(disk_path_changed[1], 1);
}

TEST_F(SelectMenu, ResetWithANewDiskSavingChoiceLoadsTheImagesAgain) {
  menu_cursor = 4;  // Save Disks: Right turns it off, then R resets
  select_with({pad_right, pad_r});
  EXPECT_EQ(opt_save_disks, 0);
  EXPECT_EQ(run_request, 2);
  EXPECT_STREQ(disk_path_df0, "");
  EXPECT_STREQ(disk_path_df1, "");
  EXPECT_STREQ(drive_request_path[1], "./games/two.adf");
}

// With no disk chosen in the menu, a new disk-saving choice and Reset still load each
// drive's image afresh, so that the new choice applies to it: here the change file that
// the image loaded without (saving off) is applied once saving is turned on.
TEST_F(SelectMenu, ResetWithANewDiskSavingChoiceReloadsTheDrivesImagesWithoutChoices) {
  std::filesystem::create_directory("disks");
  {
    std::ofstream out("disks/df0.adf", std::ios::binary);
    out << std::string(901120, '\x11');
  }
  diskfile_reset();
  opt_save_disks = -1;
  ASSERT_EQ(floppy_load_image(0, "./disks/df0.adf"), 1);
  const u8 block[512] = {0x5A};
  ASSERT_EQ(diskfile_seek(floppy_drives[0].image, 512 * 3, 0), 0);
  ASSERT_EQ(diskfile_write(block, 1, sizeof block, floppy_drives[0].image), sizeof block);
  floppy_save_all_changes();
  floppy_init();
  diskfile_reset();
  opt_save_disks = 0;
  ASSERT_EQ(floppy_load_image(0, "./disks/df0.adf"), 1);
  const auto held_block = [] { return diskfile[diskfile_slot_of(floppy_drives[0].image)].image_buffer[512 * 3]; };
  ASSERT_EQ(held_block(), 0x11) << "loaded with saving off: the change file is not applied";

  menu_df0_choice[0] = 0;
  menu_df1_choice[0] = 0;
  menu_cursor = 4;  // Save Disks: Right turns it on, then R resets
  select_with({pad_right, pad_r});
  ASSERT_EQ(opt_save_disks, -1);
  ASSERT_EQ(run_request, 2);
  for (int check = 0; check < 20; check++) floppy_periodic_check();
  ASSERT_FALSE(floppy_drive_empty(0));
  EXPECT_STREQ(disk_path_df0, "./disks/df0.adf");
  EXPECT_EQ(held_block(), 0x5A);
  diskfile_reset();
}

TEST_F(SelectMenu, EjectEmptiesTheSecondDrive) {
  select_with({pad_triangle});
  EXPECT_EQ(run_request, 0);
  EXPECT_EQ(disk_path_changed[0], 1);
  EXPECT_EQ(disk_path_changed[1], 0);
  EXPECT_STREQ(drive_request_path[1], "");
  EXPECT_STREQ(menu_df1_choice, "");
  EXPECT_STREQ(menu_df0_choice, "./games/one.adf");
}

// With the disks unchanged the menu fades out towards white over the whole screen, while
// the machine pushes only its own 320 columns: the screen it takes back holds nothing but
// black and the keyboard.
TEST_F(SelectMenu, TheMachineTakesBackABlackScreenWithTheKeyboard) {
  std::strcpy(menu_df0_choice, disk_path_df0);
  std::strcpy(menu_df1_choice, disk_path_df1);
  select_with({pad_l});
  ASSERT_NE(osk_picture, nullptr);
  const SDL_Rect keyboard = {20, static_cast<Sint16>(host_screen->h - 40), static_cast<Uint16>(osk_picture->w),
                             static_cast<Uint16>(osk_picture->h)};
  int lit = 0;
  for (int y = 0; y < host_screen->h; y++) {
    const u16 *row = reinterpret_cast<const u16 *>(static_cast<const u8 *>(host_screen->pixels) + y * host_screen->pitch);
    for (int x = 0; x < host_screen->w; x++) {
      const bool on_keyboard =
          x >= keyboard.x && x < keyboard.x + keyboard.w && y >= keyboard.y && y < keyboard.y + keyboard.h;
      if (!on_keyboard && row[x] != 0) lit++;
    }
  }
  EXPECT_EQ(lit, 0) << "pixels of the menu left on the screen";
}

// A combination typed in the frame that opened the menu leaves no key down: its key-down
// went with the drain after the menu.
TEST_F(SelectMenu, ACombinationTypedWithSelectLeavesNoKeyDown) {
  pad_standin_set_button(pad_r, 1);
  pad_standin_set_button(pad_left, 1);
  select_with({pad_l});
  pad_standin_set_button(pad_r, 0);
  pad_standin_set_button(pad_left, 0);
  EXPECT_EQ(amiga_key_held[0x01], 0);
  EXPECT_FALSE(keybuf_has_key());
  apply_pad_controls();
  EXPECT_FALSE(keybuf_has_key());
}

}  // namespace
