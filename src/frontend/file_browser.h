// The file browser of the options menu: it lists one directory, directories first and then
// files in byte order, in a window of 13 names, walks into directories, and puts the chosen
// file's path into the menu's DF0 (Cross) or DF1 (Square) choice.
//
// The browser never changes the process's working directory: it keeps the directory it
// lists as a path from the folder the program started in (or an absolute one), so that the
// data files, the Kickstart and the change files are always found where the program
// started. A chosen file's path is that directory joined with its name.
#pragma once
#include <cstddef>

#include "core/host_path.h"
#include "core/types.h"

struct dir_entry {
  char name[30];  // cut to 29 characters, zero-padded, always terminated
  s8 rank;        // for a cut name: the number of earlier records with the same cut name
  u8 kind;        // 4 a directory, 0 anything else
};
static_assert(sizeof(dir_entry) == 32);

constexpr int dir_entry_capacity = 1024;
constexpr int dir_name_cut = 29;
constexpr int browser_window_rows = 13;
constexpr u8 dir_kind_directory = 4;
constexpr std::size_t menu_choice_size = host_path_size;
constexpr std::size_t browser_directory_size = host_path_size;

extern dir_entry *dir_entries;  // null before the first scan
extern int dir_count;
extern int browser_cursor;
extern int browser_first;
extern int browser_end;
extern int browser_blink;
// The chosen files' paths, or empty.
extern char menu_df0_choice[menu_choice_size];
extern char menu_df1_choice[menu_choice_size];
// The directory listed now.
extern char browser_directory[browser_directory_size];

// The browser: 1 when a file was chosen, -1 on back, quit or a failed scan.
int run_file_browser();
// Rebuilds the table from the directory at path (relative to the directory listed now, or
// "."), which then becomes the directory listed; 0, or -1 when it cannot be opened (the
// table is then empty and the directory unchanged).
int scan_directory(const char *path);
// The record's full file name (up to out_size - 1 characters), or empty when it can no
// longer be found.
void full_entry_name(char *out, std::size_t out_size, int index);
// strcmp of the two records' names: the order of the files.
int compare_names(const void *a, const void *b);

// One browser frame's input, as run_file_browser drives it: the press flags cleared ...
void browser_begin_frame();
// ... a pad button pressed (the handheld's numbering): 1 a file was chosen, -1 leave, 0 go
// on ...
int browser_press(int button);
// ... and the shown window moved so that the cursor's record is in it.
void browser_keep_cursor_visible();

// Joins path onto the directory dir (".", "..", a name, or several names with '/') into out;
// false when the result does not fit.
bool browser_join(char *out, std::size_t out_size, const char *dir, const char *path);
// A file's path in the directory listed now into a choice buffer; false (the buffer left as
// it was) when the path does not fit.
bool browser_choice_path(char *choice, std::size_t choice_size, const char *name);

// The message shown over the listing (a refused choice), or empty.
const char *browser_message_text();

// Back to the start: no table, the directory start_directory (tests; the program starts
// in ".").
void reset_file_browser(const char *start_directory = ".");
