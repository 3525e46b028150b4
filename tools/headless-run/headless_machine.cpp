#include "headless_machine.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "chipset/chipset.h"
#include "chipset/display.h"
#include "chipset/seams.h"
#include "core/boot_rom.h"
#include "core/machine.h"
#include "core/memory.h"
#include "core/rom.h"
#include "cpu/core.h"
#include "host/host_screen.h"
#include "host/host_sound.h"
#include "io/diskfile.h"
#include "io/floppy.h"
#include "keybuf/keybuf.h"

namespace headless {

namespace {

u32 frames_wanted;
u32 frames_seen;
u64 machine_units;
u32 last_machine_time;
std::function<void(u32)> drawn_callback;
std::chrono::steady_clock::time_point first_frame_end;
std::chrono::steady_clock::time_point last_frame_end;

bool copy_path(char *dst, std::size_t size, const std::string &src, const char *what, std::string *error) {
  if (src.size() >= size) {
    *error = std::string(what) + " path too long: " + src;
    return false;
  }
  std::snprintf(dst, size, "%s", src.c_str());
  return true;
}

// At every frame end: the emulated time of the frame, and the leave of the run loop asked
// for at the last one (this same frame end takes it, after drawing the frame).
void count_frame() {
  machine_units += machine_time - last_machine_time;
  last_machine_time = machine_time;
  last_frame_end = std::chrono::steady_clock::now();
  if (frames_seen == 0) first_frame_end = last_frame_end;
  if (++frames_seen >= frames_wanted && run_request <= 0) run_request = -1;
}

void frame_drawn() {
  if (drawn_callback) drawn_callback(frames_seen);
}

}  // namespace

bool start_machine(const machine_setup &setup, std::string *error) {
  set_default_settings();
  // An empty ROM path cannot be opened: the built-in boot ROM takes its place.
  if (!copy_path(rom_path, sizeof rom_path, setup.rom, "ROM", error)) return false;
  if (!copy_path(disk_path_df0, sizeof disk_path_df0, setup.df0, "df0", error)) return false;
  if (!copy_path(disk_path_df1, sizeof disk_path_df1, setup.df1, "df1", error)) return false;
  // With sound the mixer fills its blocks at the speed's output period; no host output is
  // opened, so no block ever waits for one.
  sound_output_level = setup.sound ? 2 : 0;
  frameskip_setting = setup.frameskip;
  frameskip_request = setup.frameskip;
  cpu_speed = setup.cpu_speed;
  apply_cpu_speed();
  retune_sound_for_throttle();

  if (!start_sdl_video()) {
    *error = "no video";
    return false;
  }
  if (!rtarea) rtarea_alloc();
  keybuf_clear();
  romfile_forget();
  setup_memory();
  if (!setup.rom.empty() && builtin_rom_active) {
    *error = "the ROM image cannot be used: " + setup.rom;
    return false;
  }
  chipset_setup();
  floppy_insert_at_start();
  init_cpu();
  if (!open_machine_display()) {
    *error = "no host screen";
    return false;
  }
  return true;
}

run_report run_frames(u32 frames, const std::function<void(u32)> &on_drawn) {
  run_report report;
  frames_wanted = frames;
  frames_seen = 0;
  machine_units = 0;
  last_machine_time = 0;  // the reset at the start of the run sets the clock to 0
  drawn_callback = on_drawn;
  const u32 drawn_before = frames_drawn;
  frame_end_hook = count_frame;
  frame_drawn_hook = frame_drawn;

  const auto start = std::chrono::steady_clock::now();
  if (frames > 0) {
    run_request = 2;
    reset_frame_pacing();
    run_machine(1);
  }
  const auto end = std::chrono::steady_clock::now();

  frame_end_hook = nullptr;
  frame_drawn_hook = nullptr;
  drawn_callback = nullptr;
  report.frames = frames_seen;
  report.frames_drawn = frames_drawn - drawn_before;
  report.cycles = machine_units / 256;
  report.host_seconds = std::chrono::duration<double>(end - start).count();
  if (frames_seen > 1) report.running_seconds = std::chrono::duration<double>(last_frame_end - first_frame_end).count();
  report.halted = (live_context.exec_state & es_halted) != 0;
  return report;
}

long peak_resident_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

resident_memory resident_now() {
  resident_memory m;
  std::FILE *f = std::fopen("/proc/self/status", "r");
  if (!f) return m;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    long v = 0;
    if (std::sscanf(line, "RssAnon: %ld", &v) == 1) m.own_kb = v;
    if (std::sscanf(line, "RssFile: %ld", &v) == 1) m.files_kb = v;
  }
  std::fclose(f);
  return m;
}

void stop_machine() { close_down_program(); }

}  // namespace headless
