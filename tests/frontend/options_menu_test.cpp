// The options menu's dispatch: one table of presses (button, cursor, options, started) and
// what they lead to (cursor, options, result).
#include <gtest/gtest.h>

#include <vector>

#include "frontend/options_menu.h"
#include "frontend/pad_input.h"

namespace {

// Feeds button presses to the options menu's dispatch and compares the cursor, the four options
// and the way out with a table. run_presses loads the option globals and calls options_dispatch
// after each press, with flags that gather over the frame. A result other than leave_none then
// goes to options_outcome_of, which also takes whether the machine has started and says what comes
// next. The options are globals, so the test resets the menu at its end.
struct option_values {
  int throttle, frameskip, sound, save;
  bool operator==(const option_values &o) const {
    return throttle == o.throttle && frameskip == o.frameskip && sound == o.sound && save == o.save;
  }
};

// What a frame's presses lead to: kept on (the menu goes on), the browser, the menu again,
// the program left, or a value returned.
enum class ends { stays, browser, again, exit, returns };

// The cursor counts rows from the top: 0 Select Disk, 1 Throttle, 2 Frameskip, 3 Sound, 4 Save
// Disks, 5 Eject DF1, 6 Reset, 7 Run, 8 Exit.
struct dispatch_case {
  const char *name;
  std::vector<int> buttons;  // pressed in one frame, in this order
  int cursor;
  option_values options;
  // 0 stands for the start-up menu, where R returns 1 instead of 2 and Circle cannot go back.
  int started;
  int cursor_after;
  option_values options_after;
  ends end;
  int value;  // the value returned, when it returns
};

// Throttle step 3, then -1 three times: automatic for the frameskip, on for sound and saving.
const option_values start = {3, -1, -1, -1};

void run_presses(const dispatch_case &c, int *cursor, int *result) {
  opt_throttle = c.options.throttle;
  opt_frameskip = c.options.frameskip;
  opt_sound = c.options.sound;
  opt_save_disks = c.options.save;
  *cursor = c.cursor;
  *result = leave_none;
  unsigned flags = 0;
  for (int b : c.buttons) {
    // Earlier presses stay set, so they act again: Down then Cross from row 5 moves to 6, then on
    // the second call to 7, where Cross runs.
    flags |= menu_press_of_button(b);
    options_dispatch(&flags, cursor, result);
  }
}

TEST(OptionsMenu, DispatchTable) {
  // Throttle wraps within 0 to 5 and frameskip within -1 to 5. Some buttons outrank others on a
  // call: with Right then R, the first call turns saving off, and the second has both flags but
  // resets without turning it on again. Cross on Select Disk outranks a later Circle, while on
  // Sound it does nothing and Circle goes back.
  const dispatch_case cases[] = {
      {"Up on row 0 wraps to Exit", {pad_up}, 0, start, 1, 8, start, ends::stays, 0},
      {"Down on Exit wraps to row 0", {pad_down}, 8, start, 1, 0, start, ends::stays, 0},
      {"Cross on Exit leaves the program", {pad_cross}, 8, start, 1, 8, start, ends::exit, 0},
      {"Cross on Select Disk opens the browser", {pad_cross}, 0, start, 1, 0, start, ends::browser, 0},
      {"Square anywhere opens the browser", {pad_square}, 6, start, 1, 6, start, ends::browser, 0},
      {"Left on Throttle from 0 gives 100", {pad_left}, 1, {0, -1, -1, -1}, 1, 1, {5, -1, -1, -1}, ends::stays, 0},
      {"Right on Throttle from 100 gives 0", {pad_right}, 1, {5, -1, -1, -1}, 1, 1, {0, -1, -1, -1}, ends::stays, 0},
      {"Right on Throttle adds one", {pad_right}, 1, start, 1, 1, {4, -1, -1, -1}, ends::stays, 0},
      {"Right on Frameskip from 5 gives auto", {pad_right}, 2, {3, 5, -1, -1}, 1, 2, {3, -1, -1, -1}, ends::stays, 0},
      {"Right on Frameskip from auto gives 0", {pad_right}, 2, start, 1, 2, {3, 0, -1, -1}, ends::stays, 0},
      {"Left on Frameskip from 0 gives auto", {pad_left}, 2, {3, 0, -1, -1}, 1, 2, start, ends::stays, 0},
      {"Left on Frameskip from auto gives 5", {pad_left}, 2, start, 1, 2, {3, 5, -1, -1}, ends::stays, 0},
      {"Left on Sound turns it off", {pad_left}, 3, start, 1, 3, {3, -1, 0, -1}, ends::stays, 0},
      {"Right on Save Disks turns it off", {pad_right}, 4, start, 1, 4, {3, -1, -1, 0}, ends::stays, 0},
      {"Cross on a value row does nothing", {pad_cross}, 3, start, 1, 3, start, ends::stays, 0},
      {"Circle after the start returns 1", {pad_circle}, 2, start, 1, 2, start, ends::returns, 1},
      {"Circle in the start-up menu keeps the menu", {pad_circle}, 2, start, 0, 2, start, ends::again, 0},
      {"R after the start resets", {pad_r}, 5, start, 1, 5, start, ends::returns, 2},
      {"R in the start-up menu returns 1", {pad_r}, 5, start, 0, 5, start, ends::returns, 1},
      {"Triangle ejects DF1 from anywhere", {pad_triangle}, 1, start, 1, 1, start, ends::returns, 3},
      {"L runs", {pad_l}, 4, start, 0, 4, start, ends::returns, 1},
      {"Cross on Eject DF1", {pad_cross}, 5, start, 1, 5, start, ends::returns, 3},
      {"Cross on Reset", {pad_cross}, 6, start, 1, 6, start, ends::returns, 2},
      {"Cross on Run", {pad_cross}, 7, start, 0, 7, start, ends::returns, 1},
      {"R leaves no row action", {pad_r}, 8, start, 1, 8, start, ends::returns, 2},
      // Flags gather over a frame and the dispatch runs after every press.
      {"Down and Cross in one frame move twice, then act", {pad_down, pad_cross}, 5, start, 1, 7, start, ends::returns,
       1},
      {"Circle after Cross on Select Disk still browses", {pad_cross, pad_circle}, 0, start, 1, 0, start, ends::browser,
       0},
      {"Circle after Cross on Sound goes back", {pad_cross, pad_circle}, 3, start, 1, 3, start, ends::returns, 1},
      {"Right then R: the option changes, then reset", {pad_right, pad_r}, 4, start, 1, 4, {3, -1, -1, 0},
       ends::returns, 2},
      {"Buttons 10 and above press nothing", {pad_select, pad_start, pad_home}, 7, start, 1, 7, start, ends::stays, 0},
  };
  for (const dispatch_case &c : cases) {
    SCOPED_TRACE(c.name);
    int cursor = -1;
    int result = leave_none;
    run_presses(c, &cursor, &result);
    EXPECT_EQ(cursor, c.cursor_after);
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((option_values{opt_throttle, opt_frameskip, opt_sound, opt_save_disks}), c.options_after);
    ends end = ends::stays;
    int value = 0;
    // leave_none means the menu goes on, so there is no outcome to ask for and the end remains
    // stays.
    if (result != leave_none) {
      const options_outcome o = options_outcome_of(result, c.started);
      switch (o.next) {
        case next_return:
          end = ends::returns;
          // Only a return carries a value; for the other ends it remains 0, as in the table.
          value = o.value;
          break;
        case next_browse: end = ends::browser; break;
        case next_again: end = ends::again; break;
        case next_exit: end = ends::exit; break;
      }
    }
    // Compared as integers, so a failure prints plain numbers.
    EXPECT_EQ(static_cast<int>(end), static_cast<int>(c.end));
    EXPECT_EQ(value, c.value);
  }
  reset_options_menu();
}

}  // namespace
