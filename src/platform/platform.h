// The handheld's kernel, power and debug-screen calls that the program frame uses, as a
// small stand-in for a Linux host:
// - threads run as host threads (the priority and stack size are recorded only);
// - callbacks are recorded; the registered exit callback runs on the thread sleeping in
//   sceKernelSleepThreadCB when platform_request_exit is called, as the handheld runs it
//   when its HOME menu's exit is chosen. The host's own SIGINT, SIGTERM and SIGHUP are the
//   front-end's (install_quit_signals): the program then leaves in order, saving what the
//   machine wrote to its disks;
// - sceKernelExitGame ends the program at once, without any clean-up, with the exit status
//   set by platform_set_exit_status (0 unless set);
// - the clock setting is recorded and otherwise changes nothing;
// - the debug screen has nowhere to draw: its set-up is recorded only.
#pragma once

using platform_thread_entry = int (*)(unsigned arg_length, void *argp);
using platform_callback = int (*)(int arg1, int arg2, void *common);

// Returns a thread id (0 or more), or a negative error code.
int sceKernelCreateThread(const char *name, platform_thread_entry entry, int priority, int stack_size,
                          unsigned attributes, void *options);
// Starts a created thread with the given argument block; 0, or a negative error code.
int sceKernelStartThread(int thread_id, unsigned arg_length, void *argp);
// Returns a callback id (0 or more), or a negative error code.
int sceKernelCreateCallback(const char *name, platform_callback function, void *common);
int sceKernelRegisterExitCallback(int callback_id);
// Sleeps for good, running the exit callback when the host's exit request comes.
int sceKernelSleepThreadCB();
[[noreturn]] void sceKernelExitGame();
int scePowerSetClockFrequency(int cpu_mhz, int ram_mhz, int bus_mhz);
void pspDebugScreenInit();

// --- Host-side views of the stand-in, for tests ---

struct platform_clock_frequency {
  int cpu_mhz;
  int ram_mhz;
  int bus_mhz;
};
// The last setting given to scePowerSetClockFrequency (all 0 before the first).
platform_clock_frequency platform_clock_setting();
// 1 once pspDebugScreenInit has run.
int platform_debug_screen_ready();
// The registered exit callback's id, or -1.
int platform_exit_callback_id();
// The handheld's HOME exit: wakes the thread that sleeps in sceKernelSleepThreadCB, which
// then runs the exit callback.
void platform_request_exit();
// The status the host gets from sceKernelExitGame.
void platform_set_exit_status(int status);
