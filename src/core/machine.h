// The machine as a whole: settings, the requests from the chips to the run loop, the run
// loop itself and the program frame around it.
#pragma once
#include "core/host_path.h"
#include "core/types.h"

// Settings (defaults set by set_default_settings).
extern char disk_path_df0[host_path_size];
extern char disk_path_df1[host_path_size];
extern char rom_path[host_path_size];
// The second drive's default image; the build lays out none, and when no file is there the
// drive starts empty without a word.
constexpr char default_disk_path_df1[] = "./disks/df1.adf";
extern u32 chip_ram_size;
extern int frameskip_setting;
extern int sound_output_level;
extern int cpu_speed;

// Derived from cpu_speed by apply_cpu_speed.
extern int slice_shift;
extern float cycle_scale;
extern int *next_line_table;  // 512 entries: the line that follows each line

// Requests.
extern int run_request;  // 0 running, 1 leave the run loop, 2 reset the machine, -1 quit wanted
extern u32 cpu_service_flags;
extern u32 deferred_irq_levels;
extern int run_machine_active;
// Chip-only advances since the last processor slice; the 1025th resets the machine.
extern u32 chip_only_steps;

constexpr u32 service_copper = 0x04;
constexpr u32 service_leave_slice = 0x10;
constexpr u32 service_blitter_bus = 0x200;

// Run loop.
void run_machine(int enable);
int service_cpu_requests(s32 budget);
void apply_cpu_speed();
void advance_machine_time(u32 n);

// Program frame.
int start_program();
void set_default_settings();
void close_down_program();
void free_emulated_memory();
void request_quit();
void request_reset();
void reset_events_and_memory();
void start_machine_run();
int start_exit_watch_thread();
int exit_watch_thread(unsigned args, void *argp);
int home_exit_handler(int arg1, int arg2, void *common);
