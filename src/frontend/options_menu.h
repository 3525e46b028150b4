// The options menu: disks through the file browser, the speed throttle, frame skipping,
// sound, saving of disk changes, ejecting the second drive, reset, run and leaving the
// program. It runs to completion on the main thread with the machine frozen; the caller
// applies its result and the options.
#pragma once
#include "host/host_menu.h"  // opt_save_disks

// Options, for the whole run (nothing is saved).
extern int opt_throttle;    // 0 to 5: 0, 20, 40, 60, 80, 100
extern int opt_frameskip;   // -1 automatic, or 0 to 5
extern int opt_sound;       // -1 on, 0 off

// The selected row (0 to 8), kept from one menu to the next; the blink counter (never
// reset) and the pending leave request while the menu runs.
extern int menu_cursor;
extern int menu_blink;
extern int menu_result;

constexpr int menu_rows = 9;

// Leave requests (menu_result).
enum menu_leave : int {
  leave_none = -1,
  leave_exit = 0,
  leave_choose_disks = 1,
  leave_run = 2,
  leave_reset = 3,
  leave_back = 4,
  leave_eject_df1 = 5,
};

// What show_options_menu returns.
enum options_result : int {
  options_result_run = 1,  // run, back, or reset before the machine has started
  options_result_reset = 2,
  options_result_eject_df1 = 3,
};

// Press flags of one menu frame.
enum menu_press : unsigned {
  press_cross = 1u << 0,
  press_circle = 1u << 1,
  press_square = 1u << 2,
  press_triangle = 1u << 3,
  press_l = 1u << 4,
  press_r = 1u << 5,
  press_up = 1u << 6,
  press_down = 1u << 7,
  press_left = 1u << 8,
  press_right = 1u << 9,
};
// The press flag of a pad button (the handheld's numbering); 0 for buttons 10 and above.
unsigned menu_press_of_button(int button);

// The dispatch after a button press, with every flag set so far in the frame: moves the
// cursor, changes the options, and sets *result to a leave request when one is made. The
// flags may gain Cross (R, Triangle and L set it as well).
void options_dispatch(unsigned *flags, int *cursor, int *result);

// What a leave request leads to once the menu has slid out.
enum options_next : int {
  next_return,  // show_options_menu returns value
  next_browse,  // the file browser, then the menu again
  next_again,   // the menu again (back is refused in the start-up menu)
  next_exit,    // the program is left
};
struct options_outcome {
  options_next next;
  int value;
};
options_outcome options_outcome_of(int result, int started);

// The menu: 1 (run, back, or reset before the machine started), 2 (reset) or 3 (eject
// DF1). The Exit row does not return: it saves the disks' pending changes, closes the host
// side and leaves the program.
int show_options_menu();

// Options, cursor and blink counter back to their start (tests).
void reset_options_menu();
