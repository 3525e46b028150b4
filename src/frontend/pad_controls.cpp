// The pad while the machine runs, once per frame from the input poll. Every test reads the
// held state of the pad's buttons; the options menu opens here, synchronously, and its
// results are handed to the machine before the frame end goes on.
#include "frontend/pad_controls.h"

#include <SDL.h>

#include <cstring>

#include "chipset/audio.h"
#include "chipset/chipset.h"
#include "chipset/display.h"
#include "core/machine.h"
#include "frontend/file_browser.h"
#include "frontend/host_events.h"
#include "frontend/host_notice.h"
#include "frontend/host_sound.h"
#include "frontend/host_video.h"
#include "frontend/menu_draw.h"
#include "frontend/options_menu.h"
#include "frontend/osk.h"
#include "frontend/pad_input.h"
#include "io/floppy.h"
#include "keybuf/keybuf.h"

int combo_key_pending = no_combo_key;
int combo_keys_typed[32];
int combo_keys_typed_count;
int turbo_held;
int machine_started;

namespace {

constexpr int mouse_step = 6;
constexpr int turbo_speed = 6;
constexpr int turbo_frameskip = 80;

inline int held(int button) { return pad_button_held(0, button); }

// The key combinations in the order they are tested: all listed buttons held types the
// SDL key's Amiga key. Triangle alone (Space) is typed only while neither L nor R is held,
// since L and R with Triangle type keys of their own.
struct combo {
  int first;
  int second;  // -1: a single button
  int sdl_symbol;
};
constexpr combo combos[] = {
    {pad_r, pad_left, SDLK_1},          {pad_r, pad_right, SDLK_2},
    {pad_l, pad_left, SDLK_F7},         {pad_l, pad_up, SDLK_F8},
    {pad_l, pad_right, SDLK_F9},        {pad_l, pad_down, SDLK_F10},
    {pad_start, pad_l, SDLK_F1},        {pad_start, pad_r, SDLK_F2},
    {pad_start, pad_left, SDLK_F3},     {pad_start, pad_up, SDLK_F4},
    {pad_start, pad_right, SDLK_F5},    {pad_start, pad_down, SDLK_F6},
    {pad_r, pad_circle, SDLK_RETURN},   {pad_r, pad_cross, SDLK_LSHIFT},
    {pad_r, pad_square, SDLK_LALT},     {pad_r, pad_triangle, SDLK_ESCAPE},
    {pad_l, pad_circle, SDLK_BACKSPACE}, {pad_l, pad_cross, SDLK_MINUS},
    {pad_l, pad_square, SDLK_p},        {pad_l, pad_triangle, SDLK_s},
    {pad_triangle, -1, SDLK_SPACE},
};
static_assert(sizeof combos / sizeof combos[0] <= sizeof combo_keys_typed / sizeof combo_keys_typed[0]);

// Copies a menu choice into a drive's request path; both hold a host path, the choice always
// terminated.
void hand_choice(char *request, const char *choice) {
  static_assert(sizeof drive_request_path[0] == menu_choice_size);
  std::memcpy(request, choice, menu_choice_size);
  request[menu_choice_size - 1] = 0;
}

// The options menu opened with Select, and its results handed to the machine.
void run_select_menu() {
  const int save_disks_before = opt_save_disks;

  machine_started = 1;
  // Select is a press: a notice on the screen has been seen.
  clear_host_notice();
  osk_unload();
  prepare_menu_screen(0);
  route_menu_music_to_mixer();
  menu_fade_in();

  const int result = show_options_menu();

  request_full_redraw();
  route_machine_sound_to_mixer();
  if (std::strcmp(disk_path_df0, menu_df0_choice) == 0 || std::strcmp(disk_path_df1, menu_df1_choice) == 0)
    menu_fade_out();
  // The menu, and its fade-out if it ran, covered the whole screen, and the machine pushes
  // only its own columns: the whole screen goes black before the picture is drawn afresh.
  blank_host_screen();
  osk_load();

  apply_menu_options();

  if (result == options_result_run || result == options_result_reset) {
    hand_choice(drive_request_path[0], menu_df0_choice);
    hand_choice(drive_request_path[1], menu_df1_choice);
    disk_path_changed[0] = 1;
    disk_path_changed[1] = 1;
  } else if (result == options_result_eject_df1) {
    disk_path_changed[0] = 1;
    drive_request_path[1][0] = 0;
    menu_df1_choice[0] = 0;
    floppy_eject(1);
  }
  if (result == options_result_reset) {
    // A new disk-saving choice takes effect with images loaded afresh: the disk chosen in
    // the menu or, without a choice, the one the drive holds. With the image paths emptied
    // the next disk check finds every request new.
    if (opt_save_disks != save_disks_before) {
      for (int n = 0; n < 2; n++)
        if (drive_request_path[n][0] == 0)
          floppy_copy_path(drive_request_path[n], n == 0 ? disk_path_df0 : disk_path_df1, sizeof drive_request_path[n]);
      disk_path_df0[0] = 0;
      disk_path_df1[0] = 0;
    }
    request_reset();
  }

  apply_menu_settings();
  drain_host_events();
  request_full_redraw();
}

void apply_turbo() {
  const bool both = held(pad_l) && held(pad_r);
  if (both && !turbo_held) {
    turbo_held = 1;
    cpu_speed = turbo_speed;
    frameskip_request = turbo_frameskip;
    live_sound_mode = 0;
  } else if (!both && turbo_held) {
    turbo_held = 0;
    apply_menu_options();
  } else {
    return;
  }
  apply_cpu_speed();
  audio_apply_sound_setting();
  apply_frameskip_request();
}

}  // namespace

void type_combo_key(int sdl_symbol) {
  SDL_keysym key;
  std::memset(&key, 0, sizeof key);
  key.sym = static_cast<SDLKey>(sdl_symbol);
  const int code = sdl_key_to_amiga_code(&key);
  combo_key_pending = code;
  if (code < 0) return;
  if (combo_keys_typed_count < static_cast<int>(sizeof combo_keys_typed / sizeof combo_keys_typed[0]))
    combo_keys_typed[combo_keys_typed_count++] = code;
  if (!amiga_key_held[code]) {
    amiga_key_held[code] = 1;
    keybuf_put(code * 2);
  }
}

void release_combo_keys() {
  for (int i = 0; i < combo_keys_typed_count; i++) {
    const int code = combo_keys_typed[i];
    amiga_key_held[code] = 0;
    keybuf_put(code * 2 + 1);
  }
  combo_keys_typed_count = 0;
  combo_key_pending = no_combo_key;
}

void forget_combo_keys() {
  for (int i = 0; i < combo_keys_typed_count; i++) amiga_key_held[combo_keys_typed[i]] = 0;
  combo_keys_typed_count = 0;
  combo_key_pending = no_combo_key;
}

void apply_menu_options() {
  cpu_speed = opt_throttle;
  if (opt_sound) {
    live_sound_mode = 2;
    retune_sound_for_throttle();
  } else {
    live_sound_mode = 0;
  }
  frameskip_request = opt_frameskip;
}

void apply_pad_controls() {
  // The D-pad moves the mouse whatever else is held.
  if (held(pad_down)) mouse_count_y = add_wrapping(mouse_count_y, mouse_step);
  if (held(pad_left)) mouse_count_x = add_wrapping(mouse_count_x, -mouse_step);
  if (held(pad_up)) mouse_count_y = add_wrapping(mouse_count_y, -mouse_step);
  if (held(pad_right)) mouse_count_x = add_wrapping(mouse_count_x, mouse_step);

  // Mouse buttons; only the pad's button-up events clear them.
  if (held(pad_cross)) mouse_button[0] = 1;
  if (held(pad_circle)) mouse_button[2] = 1;

  if (held(pad_r) && held(pad_up)) nudge_display_start(1);
  if (held(pad_r) && held(pad_down)) nudge_display_start(-1);

  const bool shoulder = held(pad_l) || held(pad_r);
  for (const combo &c : combos) {
    if (!held(c.first)) continue;
    if (c.second >= 0 ? !held(c.second) : shoulder) continue;
    type_combo_key(c.sdl_symbol);
  }

  if (held(pad_select) && run_request == 0) run_select_menu();

  apply_turbo();
  release_combo_keys();
}

void reset_pad_controls() {
  combo_key_pending = no_combo_key;
  combo_keys_typed_count = 0;
  turbo_held = 0;
  machine_started = 0;
}
