// The options menu.
#include "frontend/options_menu.h"

#include <SDL.h>

#include "frontend/file_browser.h"
#include "frontend/host_events.h"
#include "frontend/host_joystick.h"
#include "frontend/host_sound.h"
#include "frontend/host_video.h"
#include "frontend/menu_draw.h"
#include "frontend/pad_controls.h"
#include "frontend/pad_input.h"
#include "io/change_file.h"
#include "io/diskfile.h"
#include "io/floppy.h"
#include "platform/platform.h"

// Shows the options menu and turns pad presses into changed settings or a reason for leaving.
// show_options_menu draws a frame, then feeds the waiting presses through menu_press_of_button and
// options_dispatch, which move the cursor, let row_action change a value, or set menu_result. Once
// that is no longer leave_none the window slides out, and options_outcome_of decides between exit,
// file browser, another round and a return to the caller. Settings and cursor are globals, so they
// last from one opening to the next.
int opt_throttle = 3;
// Holds -1 for auto or 0 to 5 for the value shown; opt_throttle above is an index from 0 to 5
// instead, so 3 shows as "60".
int opt_frameskip = -1;
// The two switches hold 0 for off and -1 for on, the values that ~ turns into each other.
int opt_sound = -1;
int opt_save_disks = -1;
int menu_cursor;
int menu_blink;
int menu_result = leave_none;

namespace {

const char *const menu_title = "---- PSP VORNALI r1 ----";
const char *const rule = "------------------------------";  // 30
constexpr int text_column = 6;
constexpr int value_column = 17;

void clock_for_menu() { scePowerSetClockFrequency(222, 222, 111); }
void clock_for_machine() { scePowerSetClockFrequency(333, 333, 166); }

void row_action(int row, unsigned flags, int *result) {
  const bool cross = flags & press_cross;
  const bool left = flags & press_left;
  const bool right = flags & press_right;
  switch (row) {
    case 0:
      if (cross) *result = leave_choose_disks;
      break;
    case 1:
      if (left)
        opt_throttle = opt_throttle <= 0 ? 5 : opt_throttle - 1;
      else if (right)
        opt_throttle = opt_throttle >= 5 ? 0 : opt_throttle + 1;
      break;
    case 2:
      // The values form a ring of auto and 0 to 5: left from 0 gives -1, left from -1 gives 5, and
      // right from 5 gives -1.
      if (left)
        opt_frameskip = opt_frameskip == 0 ? -1 : opt_frameskip < 0 ? 5 : opt_frameskip - 1;
      else if (right)
        opt_frameskip = opt_frameskip >= 5 ? -1 : opt_frameskip + 1;
      break;
    case 3:
      if (left || right) opt_sound = ~opt_sound;
      break;
    case 4:
      if (left || right) opt_save_disks = ~opt_save_disks;
      break;
    case 5:
      if (cross) *result = leave_eject_df1;
      break;
    case 6:
      if (cross) *result = leave_reset;
      break;
    case 7:
      if (cross) *result = leave_run;
      break;
    case 8:
      if (cross) *result = leave_exit;
      break;
    default:
      break;
  }
}

// A row's text, highlighted while the cursor blinks on it.
void draw_row_text(int row, int text_row, const char *text, bool blink_on) {
  if (row == menu_cursor && blink_on)
    draw_text_highlighted(text_column, text_row, text);
  else
    draw_glyph_text(text_column, text_row, text);
}

// A value row: the value that is chosen is highlighted, except on the cursor's row in the
// blink phase 0, so that the cursor's row blinks.
void draw_value_row(int row, int text_row, const char *label, const char *const *values, const int *columns,
                    int count, int chosen, bool blink_on) {
  draw_glyph_text(text_column, text_row, label);
  for (int i = 0; i < count; i++) {
    const bool highlight = i == chosen && !(row == menu_cursor && !blink_on);
    if (highlight)
      draw_text_highlighted(columns[i], text_row, values[i]);
    else
      draw_glyph_text(columns[i], text_row, values[i]);
  }
}

void draw_menu_frame() {
  draw_menu_backdrop();
  draw_menu_window(40, 24, 260, 200, menu_title);
  // Six frames make one blink: counts 0 to 2 are off, 3 to 5 on.
  const bool blink_on = (menu_blink % 6) / 3 == 1;

  static const char *const throttle_values[] = {"0", "20", "40", "60", "80", "100"};
  // Columns are text cells of the screen, not of the window, and leave a free cell between values:
  // "20" fills 19 and 20, and "40" starts at 22. A new value needs an entry in both arrays, a
  // higher count in the draw_value_row call and a wider range in row_action.
  static const int throttle_columns[] = {17, 19, 22, 25, 28, 31};
  static const char *const skip_values[] = {"0", "1", "2", "3", "4", "5", "auto"};
  static const int skip_columns[] = {17, 19, 21, 23, 25, 27, 29};
  static const char *const switch_values[] = {"off", "on"};
  static const int switch_columns[] = {value_column, 22};

  draw_glyph_text(text_column, 3, rule);
  draw_row_text(0, 4, "Select Disk (Square)", blink_on);
  draw_glyph_text(text_column, 5, rule);
  draw_value_row(1, 7, "Throttle ", throttle_values, throttle_columns, 6, opt_throttle, blink_on);
  draw_value_row(2, 9, "Frameskip", skip_values, skip_columns, 7, opt_frameskip < 0 ? 6 : opt_frameskip, blink_on);
  draw_value_row(3, 11, "Sound", switch_values, switch_columns, 2, opt_sound ? 1 : 0, blink_on);
  draw_value_row(4, 13, "Save Disks", switch_values, switch_columns, 2, opt_save_disks ? 1 : 0, blink_on);
  draw_glyph_text(text_column, 15, rule);
  draw_row_text(5, 16, "Eject DF1 (Triangle)", blink_on);
  draw_glyph_text(text_column, 17, rule);
  draw_glyph_text(text_column, 18, rule);
  draw_row_text(6, 19, "Reset (R)", blink_on);
  draw_glyph_text(text_column, 20, rule);
  draw_glyph_text(text_column, 21, rule);
  draw_row_text(7, 22, "Run (L)", blink_on);
  draw_glyph_text(text_column, 23, rule);
  draw_glyph_text(text_column, 24, rule);
  draw_row_text(8, 25, "Exit PSP VORNALI", blink_on);
  draw_glyph_text(text_column, 26, rule);
}

void slide_in() {
  // Ten frames end at 24, the height draw_menu_frame uses, so the window does not jump when the
  // menu takes over. Multiples of 24 also pass unchanged through the rounding to 8 pixels in
  // draw_menu_window.
  for (int y = 240; y >= 24; y -= 24) {
    draw_menu_backdrop();
    draw_menu_window(40, y, 260, 200, menu_title);
    show_menu_surface();
  }
}

void slide_out() {
  for (int y = 24; y <= 240; y += 24) {
    draw_menu_backdrop();
    draw_menu_window(40, y, 260, 200, menu_title);
    show_menu_surface();
  }
  // The last slide frame still shows the window's top edge at the bottom of a 240-line screen; a
  // frame of backdrop alone removes it.
  draw_menu_backdrop();
  show_menu_surface();
}

// The Exit row: what the disks hold is saved first, then the host side is closed and the
// program left at once, telling by its status whether changes could not be saved.
[[noreturn]] void leave_program() {
  floppy_save_all_changes();
  close_host_video();
  close_host_joysticks();
  stop_machine_sound();
  diskfile_free_all();
  SDL_Quit();
  if (disk_changes_unsaved()) platform_set_exit_status(exit_status_changes_unsaved);
  sceKernelExitGame();
}

}  // namespace

unsigned menu_press_of_button(int button) {
  switch (button) {
    case pad_cross: return press_cross;
    case pad_circle: return press_circle;
    case pad_square: return press_square;
    case pad_triangle: return press_triangle;
    case pad_l: return press_l;
    case pad_r: return press_r;
    case pad_up: return press_up;
    case pad_down: return press_down;
    case pad_left: return press_left;
    case pad_right: return press_right;
    default: return 0;
  }
}

void options_dispatch(unsigned *flags, int *cursor, int *result) {
  const unsigned f = *flags;
  // The order of the tests is the priority when flags holds several presses: Circle, R, Square,
  // Triangle, L, up, down. After Circle or Square row_action still runs, and with Cross also set a
  // cursor row that has its own result replaces the one set here.
  if (f & press_circle) {
    *result = leave_back;
    row_action(*cursor, *flags, result);
  } else if (f & press_r) {
    *result = leave_reset;
    *flags |= press_cross;
  } else if (f & press_square) {
    *result = leave_choose_disks;
    row_action(*cursor, *flags, result);
  } else if (f & press_triangle) {
    *result = leave_eject_df1;
    *flags |= press_cross;
  } else if (f & press_l) {
    *result = leave_run;
    *flags |= press_cross;
  } else if (f & press_up) {
    *cursor = *cursor <= 0 ? menu_rows - 1 : *cursor - 1;
    row_action(*cursor, *flags, result);
  } else if (f & press_down) {
    *cursor = *cursor >= menu_rows - 1 ? 0 : *cursor + 1;
    row_action(*cursor, *flags, result);
  } else {
    row_action(*cursor, *flags, result);
  }
}

options_outcome options_outcome_of(int result, int started) {
  switch (result) {
    case leave_exit: return {next_exit, 0};
    case leave_choose_disks: return {next_browse, 0};
    case leave_run: return {next_return, options_result_run};
    // Before the machine has started there is nothing to reset, so Reset simply runs it.
    case leave_reset: return {next_return, started ? options_result_reset : options_result_run};
    case leave_back: return started ? options_outcome{next_return, options_result_run} : options_outcome{next_again, 0};
    case leave_eject_df1: return {next_return, options_result_eject_df1};
    default: return {next_again, 0};
  }
}

int show_options_menu() {
  for (;;) {
    menu_result = leave_none;
    // The clock stays lowered while the menu is handled; clock_for_machine raises it before this
    // function returns to its caller.
    clock_for_menu();
    draw_menu_backdrop();
    show_menu_surface();
    slide_in();

    bool leave = false;
    while (!leave) {
      // A quit asked anywhere, also while the file browser was open, leaves through Exit.
      if (host_quit_requested()) {
        menu_result = leave_exit;
        break;
      }
      draw_menu_frame();
      show_menu_surface();
      menu_blink++;

      // Cleared for each frame but not for each event: presses that arrive in one frame add up,
      // and later dispatches see the earlier ones.
      unsigned flags = 0;
      SDL_Event event;
      while (pad_poll_event(&event)) {
        if (event.type == SDL_QUIT) {
          menu_result = leave_exit;
          leave = true;
        } else if (event.type == SDL_JOYBUTTONDOWN) {
          play_menu_click();
          flags |= menu_press_of_button(event.jbutton.button);
          options_dispatch(&flags, &menu_cursor, &menu_result);
          if (menu_result != leave_none) leave = true;
        }
      }
    }

    slide_out();
    const options_outcome outcome = options_outcome_of(menu_result, machine_started);
    switch (outcome.next) {
      case next_exit:
        // leave_program does not return, so this case cannot run on into the next.
        leave_program();
      case next_browse:
        // Afterwards the outer loop slides the menu in again, so choosing disks does not by itself
        // start the machine.
        run_file_browser();
        break;
      case next_again:
        // The start-up menu cannot be left with Circle: the clock goes up and down again.
        clock_for_machine();
        break;
      case next_return:
        clock_for_machine();
        return outcome.value;
    }
  }
}

// The values repeat the initial ones at the top and have to be changed together with them.
void reset_options_menu() {
  opt_throttle = 3;
  opt_frameskip = -1;
  opt_sound = -1;
  opt_save_disks = -1;
  menu_cursor = 0;
  menu_blink = 0;
  menu_result = leave_none;
}
