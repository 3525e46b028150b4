// Frame completion and pacing: at every frame end a drawn frame goes into the host screen,
// a pending quit is taken, and the next frame is drawn or skipped, by a fixed ratio or by
// automatic pacing against the wall clock at 20 ms a frame. Also the mapping of Amiga lines
// to host rows and the drawing reset of every machine reset.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chipset/chipset.h"
#include "chipset/display.h"
#include "chipset/seams.h"
#include "core/machine.h"
#include "core/memory.h"
#include "cpu/core.h"
#include "host/host_screen.h"

s32 frame_skip_count;
s32 full_redraw_count;
u32 drawing_suspended;
u32 pacing_target_ms;
s32 late_frame_count;
s32 first_drawn_line = 42;
s32 drawn_line_count = 270;
s32 *line_to_row;
s32 row_map_first_line;
s32 row_run_first = -2;
s32 row_run_last = -2;
u32 frames_drawn;
void (*frame_drawn_hook)();

pacing_clock frame_pacing_clock = {host_ticks_ms, host_delay_ms};

namespace {

constexpr u32 frame_ms = 20;
constexpr s32 pacing_band_ms = 10;
constexpr s32 most_skipped_in_a_row = 5;

// Wrapping millisecond ticks compared by signed difference: a is after b.
inline bool ticks_after(u32 a, u32 b) { return static_cast<s32>(a - b) > 0; }

// The steps of a drawn frame's start.
void begin_drawn_frame() {
  start_frame_change_set();
  const s32 cleared = std::min(4 * ((lines_per_frame >> 2) + 1), line_state_count);
  std::memset(line_states, line_not_produced, static_cast<std::size_t>(cleared));
  row_run_first = -2;
  row_run_last = -2;
  if (full_redraw_count > 0) full_redraw_count--;
  first_drawn_line = first_display_line + display_nudge;
  drawn_line_count = lines_per_frame - first_display_line;
  loaded_snapshot = -1;
}

void show_row_run() {
  if (row_run_first >= 0) present_rows(row_run_first, row_run_last);
}

void draw_frame() {
  for (s32 k = 0; k < drawn_line_count; k++) {
    const s32 line = first_drawn_line + k;
    if (line < 0 || line >= display_lines || line_states[line] == line_not_produced) break;
    const s32 map_index = row_map_first_line + k;
    if (!line_to_row || map_index < 0 || map_index >= display_lines) continue;
    const s32 row = line_to_row[map_index];
    if (row < 0 || row >= row_surface_height) continue;
    draw_line(line, row);
    if (row == row_run_last + 1) {
      row_run_last = row;
    } else {
      show_row_run();
      row_run_first = row_run_last = row;
    }
  }
  show_row_run();
}

void pace_next_frame() {
  if (frameskip_setting >= 0) {
    frame_skip_count++;
    if (frame_skip_count > frameskip_setting) frame_skip_count = 0;
    return;
  }
  const u32 now = frame_pacing_clock.ticks();
  pacing_target_ms += frame_ms;
  if (ticks_after(now - pacing_band_ms, pacing_target_ms)) {
    // Late: skip, but never more than five frames in a row.
    late_frame_count++;
    if (late_frame_count <= most_skipped_in_a_row) {
      frame_skip_count = 1;
    } else {
      frame_skip_count = 0;
      pacing_target_ms = now + 2;
      late_frame_count = 0;
    }
    return;
  }
  if (ticks_after(pacing_target_ms, now + pacing_band_ms)) {
    frame_pacing_clock.delay(pacing_target_ms - now);
    pacing_target_ms = frame_pacing_clock.ticks();
  }
  late_frame_count = 0;
  frame_skip_count = 0;
}

}  // namespace

void prepare_row_pointers() {
  if (screen_pixels == row_pointer_base && row_surface_width == screen_width && row_surface_height == screen_height)
    return;
  row_pointer_base = screen_pixels;
  row_surface_width = screen_pixels ? screen_width : 0;
  row_surface_height = screen_pixels ? std::min(screen_height, row_pointer_count) : 0;
  for (s32 i = 0; i < row_pointer_count; i++)
    row_pointers[i] = (screen_pixels && i < row_surface_height)
                          ? reinterpret_cast<u16 *>(screen_pixels + static_cast<std::size_t>(i) * screen_pitch)
                          : nullptr;
  output_row_ptr = reinterpret_cast<u16 *>(screen_pixels);
}

void finish_frame(u16, s32) {
  if (frame_skip_count == 0 && screen_pixels) {  // no host screen yet: nothing to draw into
    prepare_row_pointers();
    if (!lock_host_screen()) {
      full_redraw_count = 2;
    } else {
      draw_frame();
      unlock_host_screen();
      frames_drawn++;
      if (frame_drawn_hook) frame_drawn_hook();
    }
  }

  if (run_request < 0) {
    run_request = -run_request;
    drawing_suspended |= 2;
    frame_skip_count = 1;  // no later frame is drawn, should another frame end come
    cpu_service_flags |= service_leave_slice;
    core_end_slice();
    return;
  }

  pace_next_frame();
  if (drawing_suspended) {
    frame_skip_count = 1;
    return;
  }
  if (frame_skip_count == 0) begin_drawn_frame();
}

void build_row_map() {
  std::free(line_to_row);
  line_to_row = static_cast<s32 *>(host_alloc(sizeof(s32) * display_lines));
  row_map_first_line = first_display_line;
  if (!line_to_row) return;  // no rows: nothing is drawn until the next reset
  for (s32 i = 0; i < display_lines; i++) {
    const s32 row = i - first_display_line;
    line_to_row[i] = (row >= 0 && row < host_row_count) ? row : -1;
  }
}

void reset_drawing() {
  drawing_suspended = 0;
  std::memset(line_states, line_not_produced, sizeof line_states);
  build_row_map();
  row_pointer_base = nullptr;
  prepare_row_pointers();
  // Both halves of the sprite pixels, as far as they were ever written.
  for (s32 set = 0; set < 2; set++) {
    const s32 base = set * sprite_pixels_per_set;
    const s32 end = std::clamp(sprite_pixels_reached[set], base, base + sprite_pixels_per_set);
    std::memset(sprite_pixels + base, 0, static_cast<std::size_t>(end - base) * sizeof sprite_pixels[0]);
    std::memset(sprite_attach_bits + base, 0, static_cast<std::size_t>(end - base));
    sprite_pixels_reached[set] = base;
  }
  forget_previous_change_set();
  frame_skip_count = 0;
  begin_drawn_frame();
}

void reset_frame_pacing() { pacing_target_ms = frame_pacing_clock.ticks(); }

void apply_menu_settings() {
  audio_apply_sound_setting();
  apply_frameskip_request();
  apply_cpu_speed();
}
