// The program frame: start-up in its fixed order, the default settings, the hand-over to
// the run loop, the orderly shut-down, the watcher thread that answers the platform's
// exit request, and the two requests by which other parts stop or reset the machine.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chipset/chipset.h"
#include "core/boot_rom.h"
#include "core/machine.h"
#include "core/memory.h"
#include "core/rom.h"
#include "cpu/core.h"
#include "host/host_input.h"
#include "host/host_menu.h"
#include "host/host_screen.h"
#include "host/host_sound.h"
#include "host/host_system.h"
#include "io/change_file.h"
#include "io/diskfile.h"
#include "io/floppy.h"
#include "keybuf/keybuf.h"
#include "platform/platform.h"

char disk_path_df0[host_path_size];
char disk_path_df1[host_path_size];
char rom_path[host_path_size];
u32 chip_ram_size;
int frameskip_setting;
int sound_output_level;

int run_request;

namespace {

constexpr int exit_watch_priority = 17;
constexpr int exit_watch_stack = 4000;

void set_path(char *dst, std::size_t size, const char *src) {
  std::snprintf(dst, size, "%s", src);
}

}  // namespace

void set_default_settings() {
  set_path(disk_path_df0, sizeof disk_path_df0, "./disks/df0.adf");
  set_path(disk_path_df1, sizeof disk_path_df1, default_disk_path_df1);
  set_path(rom_path, sizeof rom_path, "kick.rom");
  chip_ram_size = 0x100000;
  frameskip_setting = 2;
  sound_output_level = 2;
  // The speed values and the line table must be valid even when no menu can put the
  // chosen speed into effect.
  apply_cpu_speed();
}

int home_exit_handler(int, int, void *) {
  sceKernelExitGame();
  return 0;
}

int exit_watch_thread(unsigned, void *) {
  int callback = sceKernelCreateCallback("Exit Callback", home_exit_handler, nullptr);
  sceKernelRegisterExitCallback(callback);
  sceKernelSleepThreadCB();
  return 0;
}

int start_exit_watch_thread() {
  int id = sceKernelCreateThread("update_thread", exit_watch_thread, exit_watch_priority, exit_watch_stack, 0, nullptr);
  if (id >= 0) sceKernelStartThread(id, 0, nullptr);
  return id;
}

void request_quit() { run_request = -1; }

void request_reset() {
  discard_host_events();
  blank_host_screen();
  cpu_service_flags |= service_leave_slice;
  run_request = 2;
}

void reset_events_and_memory() {
  init_event_slots();
  rebuild_memory_map();
}

void start_machine_run() {
  run_request = 2;
  reset_frame_pacing();
  run_machine(1);
}

void free_emulated_memory() {
  // The optional regions are never allocated; were they, it would be with guard areas.
  host_free_guarded(ram_0700);
  host_free_guarded(slow_ram);
  host_free_guarded(rom_image);
  host_free_guarded(bootstrap_copy);
  host_free_guarded(chip_ram);
  ram_0700 = nullptr;
  slow_ram = nullptr;
  rom_image = nullptr;
  bootstrap_copy = nullptr;
  chip_ram = nullptr;
  // No bank may keep pointing at released memory, and a later set-up must allocate
  // chip RAM again.
  chip_ram_allocated = 0;
  ram_0700_size = 0;
  slow_ram_size = 0;
  chip_ram_bank.host_base = nullptr;
  kickstart_bank.host_base = nullptr;
  slow_ram_bank.host_base = nullptr;
  ram_0700_bank.host_base = nullptr;
}

void close_down_program() {
  close_host_video();
  close_host_joysticks();
  stop_machine_sound();
  diskfile_free_all();
  host_system_quit();
  free_emulated_memory();
}

int start_program() {
  pspDebugScreenInit();
  start_exit_watch_thread();
  host_system_start();
  set_default_settings();
  if (!start_sdl_video()) std::exit(1);
  // After the host's video, whose library may put handlers of its own on SIGINT and SIGTERM.
  install_quit_signals();
  rtarea_alloc();
  if (!probe_audio_output()) sound_output_level = 0;
  open_host_joysticks();
  run_startup_menu();
  if (sound_output_level >= 2 && !audio_open_output()) sound_output_level = 0;
  keybuf_clear();
  setup_memory();
  chipset_setup();
  floppy_insert_at_start();
  init_cpu();
  hand_menu_disks_to_drives();
  if (open_machine_display()) start_machine_run();
  close_down_program();
  return disk_changes_unsaved() ? exit_status_changes_unsaved : 0;
}
