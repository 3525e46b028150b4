// The first menu at start-up, and the hand-over of the disks chosen in it.
#include "host/host_menu.h"

#include <SDL.h>

#include <cstring>

#include "chipset/chipset.h"
#include "chipset/display.h"
#include "frontend/file_browser.h"
#include "frontend/host_events.h"
#include "frontend/host_joystick.h"
#include "frontend/host_sound.h"
#include "frontend/host_video.h"
#include "frontend/menu_draw.h"
#include "frontend/options_menu.h"
#include "frontend/osk.h"
#include "frontend/pad_controls.h"
#include "io/floppy.h"
#include "platform/platform_video.h"

int run_startup_menu() {
  if (!host_screen) host_screen = platform_set_video_mode(384, 216, 16, 0);
  SDL_ShowCursor(0);
  // Pad buttons also arrive as events, for the menus.
  SDL_JoystickEventState(SDL_ENABLE);
  if (!host_screen) return -1;

  menu_df1_choice[0] = 0;
  menu_df0_choice[0] = 0;
  machine_started = 0;

  prepare_menu_screen(1);
  show_options_menu();
  osk_load();
  hold_audio_output();

  machine_started = 1;
  apply_menu_options();
  apply_menu_settings();
  // The presses that left the menu do not reach the machine.
  drain_host_events();
  reset_frame_pacing();
  return 0;
}

static_assert(sizeof drive_request_path[0] == menu_choice_size);

int hand_menu_disks_to_drives() {
  std::memcpy(drive_request_path[0], menu_df0_choice, sizeof drive_request_path[0]);
  std::memcpy(drive_request_path[1], menu_df1_choice, sizeof drive_request_path[1]);
  drive_request_path[0][sizeof drive_request_path[0] - 1] = 0;
  drive_request_path[1][sizeof drive_request_path[1] - 1] = 0;
  disk_path_changed[0] = 1;
  disk_path_changed[1] = 1;
  return 0;
}
