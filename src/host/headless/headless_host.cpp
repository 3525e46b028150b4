// The headless host (see headless_host.h).
#include "host/headless/headless_host.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "chipset/audio.h"
#include "chipset/chipset.h"
#include "chipset/display.h"
#include "core/machine.h"
#include "host/host_input.h"
#include "host/host_menu.h"
#include "host/host_screen.h"
#include "host/host_sound.h"
#include "host/host_system.h"
#include "keybuf/keybuf.h"

int mouse_count_x;
int mouse_count_y;
int mouse_button[3];
int opt_save_disks = -1;

u8 *screen_pixels;
int screen_pitch;
int screen_width;
int screen_height;

namespace {
// One block is enough: a full one is never waited for.
u8 sound_block[sound_block_room];
}  // namespace

std::atomic<u8 *> sound_fill_block{sound_block};
u8 *sound_fill_pos = sound_block;
int live_sound_mode = 2;

namespace {

std::vector<u32> screen_memory;  // whole 32-bit words, so every row starts aligned
bool screen_made;
int made_width;
int made_height;
int made_pitch;

void restart_sound_block() {
  sound_fill_block.store(sound_block);
  sound_fill_pos = sound_block;
}

// Shifts the value to the top of the byte and fills the gap below from its own top bits: a 5-bit
// 16 gives 128 | 4 = 132. The second shift needs bits to be at least 4.
u8 widen(u32 value, unsigned bits) { return static_cast<u8>((value << (8 - bits)) | (value >> (2 * bits - 8))); }

}  // namespace

pixel_rgb headless_pixel_rgb(u16 pixel) {
  return {widen(pixel >> 11, 5), widen((pixel >> 5) & 0x3F, 6), widen(pixel & 0x1F, 5)};
}

void reset_headless_input() {
  mouse_count_x = 0;
  mouse_count_y = 0;
  for (int &held : mouse_button) held = 0;
}

void headless_make_screen(int width, int height) {
  made_width = width;
  made_height = height;
  // An odd width is rounded up to a whole pair of 16-bit pixels: 321 gives 4 * 161 = 644 bytes.
  made_pitch = 4 * ((width + 1) / 2);
  screen_memory.assign(static_cast<std::size_t>(made_pitch / 4) * static_cast<std::size_t>(height), 0);
  screen_made = true;
}

// --- System ---

int host_system_start() { return 0; }
void host_system_quit() {}
void install_quit_signals() {}

// --- Input ---

int mouse_emulation_wanted() { return 1; }
void poll_host_input() {}
// Mouse counters and held buttons survive this; reset_headless_input clears them.
void discard_host_events() { keybuf_clear(); }
void open_host_joysticks() {}
void close_host_joysticks() {}

// --- Screen ---

int start_sdl_video() { return 1; }

int open_machine_display() {
  if (!screen_made) headless_make_screen(headless_screen_width, headless_screen_height);
  blank_host_screen();
  screen_pixels = reinterpret_cast<u8 *>(screen_memory.data());
  screen_pitch = made_pitch;
  screen_width = made_width;
  screen_height = made_height;
  // Widths and then shifts of red, green and blue, the layout headless_pixel_rgb takes apart. The
  // loop below needs single pixels here: 0xF800 becomes 0xF800F800.
  build_colour_table(5, 6, 5, 11, 5, 0);
  // Each entry holds its pixel in both halves: one 32-bit store writes two pixels.
  for (u32 &entry : colour_table) entry *= 0x10001u;
  reset_headless_input();
  return 1;
}

void close_host_video() {
  // Drops a size set by headless_make_screen too, so the next open falls back to 320 x 240 unless
  // that is called again.
  screen_made = false;
  screen_memory.clear();
  screen_pixels = nullptr;
  screen_pitch = 0;
  screen_width = 0;
  screen_height = 0;
  display_leave_hook();
}

void blank_host_screen() { std::fill(screen_memory.begin(), screen_memory.end(), 0u); }

int lock_host_screen() { return 1; }
void unlock_host_screen() {}
void present_rows(int, int) {}

u32 host_ticks_ms() {
  // Set on the first call, so ticks count from there; the result wraps to 0 after 2^32 ms, about
  // 49.7 days.
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<u32>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void host_delay_ms(u32 milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// --- Sound ---

int probe_audio_output() { return 0; }

int start_machine_sound() {
  restart_sound_block();
  output_period_set = 1;
  audio_present = 1;
  return 1;
}

void stop_machine_sound() {}

// Rewinds to the block's start, so the next samples overwrite the full one; whatever wants those
// must have copied them by then.
void pass_full_sound_block() { sound_fill_pos = sound_fill_block.load(); }

// Samples in a part-filled block are dropped, so none written at the old period is mixed with new
// ones.
void retune_sound_for_throttle() {
  output_sample_period = sample_period_for_speed(cpu_speed);
  audio_rearm_slot();
  restart_sound_block();
}

// --- Menus ---

int run_startup_menu() { return 0; }
int hand_menu_disks_to_drives() { return 0; }
