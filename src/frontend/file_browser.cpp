// The file browser: listing, choosing, and its window.
#include "frontend/file_browser.h"

#include <SDL.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/host_events.h"
#include "frontend/host_sound.h"
#include "frontend/menu_draw.h"
#include "frontend/pad_input.h"
#include "io/host_file.h"

// Lists one directory into a table, shows it as a scrolling window and turns pad presses into a
// disk path for one of two drives. run_file_browser rescans when the table is stale, then repeats:
// adjust the window, draw, clear the press flags, and pass each press to browser_press until a
// result is nonzero. Choosing a directory rescans in place, while choosing a file writes its
// joined path into the drive's choice buffer. Table, cursor and directory are globals that outlive
// a run, so the next one can open where the last stopped.
dir_entry *dir_entries;
int dir_count;
int browser_cursor;
int browser_first;
// One past the last record shown: the window covers browser_first up to, but not including, this
// index.
int browser_end = browser_window_rows;
int browser_blink;
char menu_df0_choice[menu_choice_size];
char menu_df1_choice[menu_choice_size];
char browser_directory[browser_directory_size] = ".";

namespace {

constexpr int checked_records = 16;
constexpr int page_step = 13;
const char *const browser_title = "   X)DF0-Enter Square)DF1 O)Back";
const char *const dash_rule = "----------------------------------";  // 34

// Names the listing leaves out.
bool skipped_name(const char *name) {
  // ".." is not left out, as it is the way up to the parent.
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "kick.rom") == 0 || std::strcmp(name, "ip.bin") == 0 ||
         std::strcmp(name, "1st_read.bin") == 0;
}

// Press flags of the current frame.
struct press_flags {
  bool circle, up, down, left, right;
};
// Flags gather over all presses of a frame, so Down followed by Triangle in the same frame moves
// the cursor twice.
press_flags flags;

// The record's name in the directory listed now; false when it does not fit.
bool entry_path(char *out, std::size_t size, const char *name) {
  return browser_join(out, size, browser_directory, name);
}

// Swaps each non-directory with the next directory after it. Directories keep their order but
// files do not: f1 d1 f2 d2 becomes d1 d2 f2 f1, so the files are sorted afterwards.
void move_directories_first() {
  for (int i = 0; i < dir_count; i++) {
    if (dir_entries[i].kind == dir_kind_directory) continue;
    for (int j = i + 1; j < dir_count; j++) {
      if (dir_entries[j].kind != dir_kind_directory) continue;
      const dir_entry t = dir_entries[i];
      dir_entries[i] = dir_entries[j];
      dir_entries[j] = t;
      break;
    }
  }
}

bool is_directory_record(const dir_entry &e) {
  // The two dot names count as directories whatever kind was recorded for them.
  return e.kind == dir_kind_directory || std::strcmp(e.name, ".") == 0 || std::strcmp(e.name, "..") == 0;
}

// The table still describes the directory: its first records are all still there.
bool table_still_good() {
  if (!dir_entries || dir_count == 0) return false;
  // Only the first records are probed, which bounds the cost. Files added since the scan go
  // unnoticed.
  const int n = dir_count < checked_records ? dir_count : checked_records;
  for (int i = 0; i < n; i++) {
    char name[256];
    // The table may hold a cut name, so the full one is looked up. An empty result means it was
    // not found, and the table is stale.
    full_entry_name(name, sizeof name, i);
    if (!name[0]) return false;
    if (std::strcmp(name, "..") == 0) continue;
    char path[host_path_size];
    if (!entry_path(path, sizeof path, name)) return false;
    if (dir_entries[i].kind == dir_kind_directory) {
      DIR *d = opendir(path);
      if (!d) return false;
      closedir(d);
    } else if (!is_regular_file(path)) {
      // Only a regular file is opened: a named pipe would block the open for ever. Any
      // other kind that is still there still belongs to the table.
      struct stat st;
      if (stat(path, &st) != 0) return false;
    } else {
      std::FILE *f = std::fopen(path, "rb");
      if (!f) return false;
      std::fclose(f);
    }
  }
  return true;
}

// A message shown over the listing until the next button press, or empty.
char browser_message[40];

void draw_browser_message() {
  if (!browser_message[0]) return;
  draw_menu_window(48, 96, 224, 48, "--- ERROR ---");
  draw_glyph_text(9, 13, browser_message);
  draw_glyph_text(9, 15, "Press any button");
}

// A path that does not fit a choice is said on the screen, and nothing is chosen.
void refuse_long_path(const char *name) {
  std::fprintf(stderr, "The path of %s is too long to be chosen\n", name);
  std::snprintf(browser_message, sizeof browser_message, "%s", "Path too long");
}

void draw_browser_window(int y) {
  draw_menu_backdrop();
  draw_menu_window(16, y, 288, 220, browser_title);
}

void draw_browser_frame() {
  draw_browser_window(12);
  // The counter gives three frames plain (0 to 2), then three highlighted (3 to 5).
  const bool blink_on = (browser_blink % 6) / 3 == 1;
  int row = 2;
  // Each record takes two text rows: a rule, then the name below it.
  for (int i = browser_first; i < browser_end && i < dir_count; i++, row += 2) {
    draw_glyph_text(3, row - 1, dash_rule);
    if (menu_surface) {
      // The clip applies to the name alone, ending at x 254 (16 + 238), and is lifted before the
      // #DIR# tag is drawn.
      SDL_Rect clip = {16, 0, 238, 240};
      SDL_SetClipRect(menu_surface, &clip);
    }
    if (i == browser_cursor && blink_on)
      draw_text_highlighted(4, row, dir_entries[i].name);
    else
      draw_glyph_text(4, row, dir_entries[i].name);
    if (menu_surface) SDL_SetClipRect(menu_surface, nullptr);
    if (dir_entries[i].kind == dir_kind_directory) draw_glyph_text(32, row, "#DIR#");
  }
  // Closes the list under its last record; with no records it is the only rule.
  draw_glyph_text(3, row - 1, dash_rule);
  draw_browser_message();
  show_menu_surface();
  browser_blink++;
}

// Cross (drive 0) or Square (drive 1) on the cursor's record.
int choose(int drive) {
  // With an empty table there is no record under the cursor to read.
  if (dir_count == 0) return 0;
  const dir_entry &e = dir_entries[browser_cursor];
  if (is_directory_record(e)) {
    char name[sizeof e.name];
    // The name is copied because scan_directory frees the table before it uses its argument;
    // passing e.name would leave it reading freed memory.
    std::memcpy(name, e.name, sizeof name);
    // A new listing returns 0 and browsing goes on; a failed scan returns -1, which closes the
    // browser.
    return scan_directory(name) == 0 ? 0 : -1;
  }
  char name[256];
  full_entry_name(name, sizeof name, browser_cursor);
  char *choice = drive == 0 ? menu_df0_choice : menu_df1_choice;
  // When the full name cannot be found, this drive's choice is emptied and the browser still ends
  // with 1.
  if (!name[0]) {
    choice[0] = 0;
    return 1;
  }
  // The choice is written only when the whole path fits, so a refusal leaves the drive's earlier
  // choice as it was.
  if (!browser_choice_path(choice, menu_choice_size, name)) {
    refuse_long_path(name);
    return 0;
  }
  return 1;
}

}  // namespace

// Works on text alone, without asking the file system. A leading slash in path does not restart at
// the root: it is an empty part and is skipped. "./games" with ".." gives ".", and "/a" with ".."
// gives "/". On false, out is untouched.
bool browser_join(char *out, std::size_t out_size, const char *dir, const char *path) {
  // Built in a buffer of its own, so that out may be dir.
  char result[host_path_size];
  const char *start = dir && dir[0] ? dir : ".";
  std::size_t length = std::strlen(start);
  if (length >= sizeof result) return false;
  std::memcpy(result, start, length + 1);

  const char *p = path ? path : "";
  while (*p) {
    const char *slash = std::strchr(p, '/');
    const std::size_t part = slash ? static_cast<std::size_t>(slash - p) : std::strlen(p);
    const char *next = slash ? slash + 1 : p + part;
    // Drops empty parts and single dots, so "a//./b" adds just a and b.
    if (part == 0 || (part == 1 && p[0] == '.')) {
      p = next;
      continue;
    }
    if (part == 2 && p[0] == '.' && p[1] == '.') {
      char *last = std::strrchr(result, '/');
      const char *tail = last ? last + 1 : result;
      if (std::strcmp(result, "/") == 0) {
        // Nothing above the root.
      } else if (std::strcmp(tail, ".") == 0 || std::strcmp(tail, "..") == 0) {
        // A path ending in "." or ".." has no named directory to take off, so going up appends
        // instead: "." becomes "./..", then "./../..".
        if (length + 3 >= sizeof result) return false;
        std::memcpy(result + length, "/..", 4);
        length += 3;
      } else if (!last) {
        std::memcpy(result, ".", 2);
        length = 1;
      } else {
        // When the only slash is the leading one it is kept, so "/a" shortens to "/" and not to an
        // empty string.
        length = last == result ? 1 : static_cast<std::size_t>(last - result);
        result[length] = 0;
      }
      p = next;
      continue;
    }
    // The root already ends in a slash; adding another would give "//a".
    const bool root = std::strcmp(result, "/") == 0;
    // Using >= reserves the byte for the terminator.
    if (length + (root ? 0 : 1) + part >= sizeof result) return false;
    if (!root) result[length++] = '/';
    std::memcpy(result + length, p, part);
    length += part;
    result[length] = 0;
    p = next;
  }
  if (length + 1 > out_size) return false;
  std::memcpy(out, result, length + 1);
  return true;
}

bool browser_choice_path(char *choice, std::size_t choice_size, const char *name) {
  char path[host_path_size];
  if (!entry_path(path, sizeof path, name)) return false;
  const std::size_t length = std::strlen(path);
  // The path must pass two limits, the joining buffer's and then the choice's own, terminator
  // included.
  if (length + 1 > choice_size) return false;
  std::memcpy(choice, path, length + 1);
  return true;
}

int compare_names(const void *a, const void *b) {
  // Compares byte values, so capitals sort before small letters. Records with equal cut names may
  // land in either order; each carries its rank along.
  return std::strcmp(static_cast<const dir_entry *>(a)->name, static_cast<const dir_entry *>(b)->name);
}

// Returns 0 on success. On -1 the old table is gone and dir_count is 0, but browser_directory
// still names the previous directory. The path is joined to that directory, so "." rescans it, and
// it must not point into the table, which is freed first.
int scan_directory(const char *path) {
  browser_end = browser_window_rows;
  browser_cursor = 0;
  browser_first = 0;
  dir_count = 0;
  std::free(dir_entries);
  dir_entries = nullptr;

  // Shown before the directory is read, because nothing else is drawn until the scan ends.
  draw_menu_window(96, 64, 140, 32, "-------");
  draw_glyph_text(14, 9, "Please wait");
  show_menu_surface();

  dir_entries = static_cast<dir_entry *>(std::calloc(dir_entry_capacity, sizeof(dir_entry)));
  if (!dir_entries) return -1;
  // Joined into a local buffer so that a failure leaves browser_directory unchanged.
  char target[browser_directory_size];
  if (!browser_join(target, sizeof target, browser_directory, path)) return -1;
  DIR *d = opendir(target);
  if (!d) return -1;

  int count = 0;
  // Entries beyond the table's capacity are not listed.
  while (count < dir_entry_capacity) {
    const dirent *ent = readdir(d);
    if (!ent) break;
    if (skipped_name(ent->d_name)) continue;
    dir_entry &e = dir_entries[count];
    // The copy below brings no terminator; these zeros supply it.
    std::memset(&e, 0, sizeof e);
    const std::size_t name_length = std::strlen(ent->d_name);
    std::memcpy(e.name, ent->d_name, name_length < static_cast<std::size_t>(dir_name_cut) ? name_length : dir_name_cut);
    // A name that fills the cut length may stand for several files. Its rank is the number of
    // earlier records with the same cut name: two such files get 0 and 1, which full_entry_name
    // uses to tell them apart. The limit of 127 keeps the count within s8.
    if (std::strlen(e.name) == static_cast<std::size_t>(dir_name_cut)) {
      int same = 0;
      for (int i = 0; i < count; i++)
        if (std::strcmp(dir_entries[i].name, e.name) == 0) same++;
      e.rank = static_cast<s8>(same > 127 ? 127 : same);
    }
    char full[host_path_size];
    struct stat st;
    // stat follows links, so a link to a directory is listed as a directory. If stat fails, the
    // kind stays zero.
    if (browser_join(full, sizeof full, target, e.name) && stat(full, &st) == 0 && (st.st_mode & 0xF000) == 0x4000)
      e.kind = dir_kind_directory;
    count++;
  }
  closedir(d);
  // The count and the directory are set only now, once the whole listing has been read.
  dir_count = count;
  std::memcpy(browser_directory, target, sizeof browser_directory);

  // Directories must be in front before the sort, which covers only the tail after them. They stay
  // in the order the system listed them.
  move_directories_first();
  int first_file = 0;
  while (first_file < dir_count && dir_entries[first_file].kind == dir_kind_directory) first_file++;
  if (first_file < dir_count)
    std::qsort(dir_entries + first_file, static_cast<std::size_t>(dir_count - first_file), sizeof(dir_entry),
               compare_names);
  return 0;
}

// Gives an empty string on failure, which callers test for. Names shorter than the cut come
// straight from the table; longer ones need the directory read again.
void full_entry_name(char *out, std::size_t out_size, int index) {
  if (out_size == 0) return;
  out[0] = 0;
  if (!dir_entries || index < 0 || index >= dir_count) return;
  const dir_entry &e = dir_entries[index];
  if (std::strlen(e.name) < static_cast<std::size_t>(dir_name_cut)) {
    std::snprintf(out, out_size, "%s", e.name);
    return;
  }
  DIR *d = opendir(browser_directory);
  if (!d) return;
  int seen = 0;
  for (int n = 0; n < dir_entry_capacity; n++) {
    const dirent *ent = readdir(d);
    if (!ent) break;
    if (std::strncmp(ent->d_name, e.name, dir_name_cut) != 0) continue;
    // seen counts the matches before this one: with rank 1 the first match is passed over and the
    // second taken. This relies on readdir giving the same order as during the scan.
    if (seen++ == e.rank) {
      // A name that does not fit is no name at all: never a cut one.
      if (std::strlen(ent->d_name) < out_size) std::snprintf(out, out_size, "%s", ent->d_name);
      break;
    }
  }
  closedir(d);
}

// Runs once per frame, before the events are polled; otherwise an old direction would act again on
// the next press.
void browser_begin_frame() { flags = {}; }

// Moves the window just far enough to hold the cursor. With five rows, a cursor moving down to 9
// gives records 5 to 9. The end is then cut to the number of records.
void browser_keep_cursor_visible() {
  if (browser_cursor < browser_first) {
    browser_first = browser_cursor;
    browser_end = browser_cursor + browser_window_rows;
  } else if (browser_cursor >= browser_end) {
    browser_first = browser_cursor - (browser_window_rows - 1);
    browser_end = browser_cursor + 1;
  }
  if (dir_count < browser_end) browser_end = dir_count;
}

// Returns 1 when a choice was made, -1 to leave and 0 to go on.
int browser_press(int button) {
  // A press while a message is shown only takes the message away.
  if (browser_message[0]) {
    browser_message[0] = 0;
    return 0;
  }
  switch (button) {
    case pad_l:
      // The jumps to either end set no flag, but control still reaches the flag tests below, so an
      // earlier Up or Down of the frame acts after them.
      browser_cursor = 0;
      break;
    case pad_r:
      if (dir_count > 0) browser_cursor = dir_count - 1;
      break;
    case pad_cross:
    case pad_square: {
      // The choice runs once for the press, and earlier presses of the frame do not act
      // again on what it leads to (a new directory's listing).
      const int result = choose(button == pad_cross ? 0 : 1);
      flags = {};
      return result;
    }
    case pad_circle: flags.circle = true; break;
    case pad_up: flags.up = true; break;
    case pad_down: flags.down = true; break;
    case pad_left: flags.left = true; break;
    case pad_right: flags.right = true; break;
    default:
      // Triangle and the buttons from Select on set no flag; the frame's flags still act.
      break;
  }

  if (flags.circle) return -1;
  // At most one move is made per press, the first that applies. Up on the first record does not
  // apply, so a Down held in the flags can act instead.
  if (flags.up && browser_cursor > 0) {
    browser_cursor--;
  } else if (flags.down && browser_cursor + 1 < dir_count) {
    browser_cursor++;
  } else if (flags.left) {
    // Stops at the first record: 20 goes to 7, and 5 goes to 0.
    browser_cursor = browser_cursor - page_step < 0 ? 0 : browser_cursor - page_step;
  } else if (flags.right) {
    // Stops at the last record: of 30, 10 goes to 23 and 20 goes to 29.
    browser_cursor = browser_cursor + page_step + 1 >= dir_count ? dir_count - 1 : browser_cursor + page_step;
    // An empty list gives -1 above, which is no valid index.
    if (browser_cursor < 0) browser_cursor = 0;
  }
  return 0;
}

int run_file_browser() {
  int result = 0;
  // A table that still holds is reused together with its cursor, so the browser reopens at the
  // same record.
  if (!table_still_good()) {
    result = scan_directory(".");
    // The directory listed last has gone: start again where the program started.
    if (result != 0) {
      std::snprintf(browser_directory, sizeof browser_directory, ".");
      // If this scan fails too, result stays nonzero: the loop is skipped and the window just
      // slides in and out.
      result = scan_directory(".");
    }
  }

  draw_menu_backdrop();
  show_menu_surface();
  // Slides the empty window up in ten steps, from y 240 to 24; the listing is then drawn at 12.
  for (int y = 240; y >= 24; y -= 24) {
    draw_browser_window(y);
    show_menu_surface();
  }

  while (result == 0) {
    // A quit leaves the browser; the options menu then leaves through its Exit.
    if (host_quit_requested()) {
      result = -1;
      break;
    }
    // Comes before drawing, since the last frame's presses may have moved the cursor out of the
    // window.
    browser_keep_cursor_visible();
    draw_browser_frame();
    browser_begin_frame();
    SDL_Event event;
    while (pad_poll_event(&event)) {
      if (event.type == SDL_QUIT) {
        result = -1;
      } else if (event.type == SDL_JOYBUTTONDOWN) {
        play_menu_click();
        const int r = browser_press(event.jbutton.button);
        // A later press that returns 0 cannot erase a result already set, though a later nonzero
        // one replaces it. The remaining events are drained before the loop ends.
        if (r != 0) result = r;
      }
    }
  }

  // The opening slide in reverse, run on every way out, including a quit.
  for (int y = 24; y <= 240; y += 24) {
    draw_browser_window(y);
    show_menu_surface();
  }
  draw_menu_backdrop();
  show_menu_surface();
  return result;
}

const char *browser_message_text() { return browser_message; }

void reset_file_browser(const char *start_directory) {
  browser_message[0] = 0;
  std::free(dir_entries);
  dir_entries = nullptr;
  // With no records, the next run_file_browser finds the table stale and scans the new start
  // directory.
  dir_count = 0;
  browser_cursor = 0;
  browser_first = 0;
  browser_end = browser_window_rows;
  browser_blink = 0;
  menu_df0_choice[0] = 0;
  menu_df1_choice[0] = 0;
  std::snprintf(browser_directory, sizeof browser_directory, "%s", start_directory ? start_directory : ".");
}
