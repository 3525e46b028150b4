// A one-line notice over the bottom of the machine's picture, in the menus' text: a failed
// save of the disks' changes is said there, where the user looks, until the next press.
#pragma once

// Shows text (cut to the picture's width) until clear_host_notice.
void show_host_notice(const char *text);
void clear_host_notice();
// The text shown, or empty.
const char *host_notice_text();
// Per frame: a save that failed since the last look becomes the notice.
void show_save_failures();
// Draws the notice into the rows first_row to last_row of the host screen that are about
// to be shown, where they cross it; the screen is unlocked.
void draw_notice_over_rows(int first_row, int last_row);
// Rows the notice covers at the bottom of the picture.
constexpr int host_notice_rows = 12;
// No notice, and every failure so far counted as seen (tests).
void reset_host_notice();
