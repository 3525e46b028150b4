// The handheld's kernel, power and debug-screen calls on a Linux host (see platform.h).
#include "platform/platform.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int error_no_memory = -0x7F;  // too many threads or callbacks
constexpr int error_unknown_id = -0x7E;
constexpr int error_already_started = -0x7D;
constexpr int max_threads = 16;
constexpr int max_callbacks = 16;

struct thread_record {
  std::string name;
  platform_thread_entry entry = nullptr;
  int priority = 0;
  int stack_size = 0;
  // Set once and never cleared, so a thread can be started only once, even after its entry has
  // returned.
  bool started = false;
};

struct callback_record {
  std::string name;
  platform_callback function = nullptr;
  void *common = nullptr;
};

// Guards both tables and their counts. Records are only ever appended, so an id is simply an array
// index and stays valid once given out.
std::mutex table_lock;
thread_record threads[max_threads];
int thread_count;
callback_record callbacks[max_callbacks];
int callback_count;

std::atomic<int> exit_callback{-1};
// A flag, not a count: two requests made before the sleeper wakes post twice but run the callback
// once, as the second wake finds 0 here.
std::atomic<int> exit_pending{0};
std::atomic<int> debug_screen_ready{0};
std::atomic<int> clock_cpu{0}, clock_ram{0}, clock_bus{0};
std::atomic<int> exit_status{0};

// Posted by platform_request_exit to wake the sleeping thread.
sem_t exit_wake;
// Registering, sleeping and requesting an exit each go through this, so whichever comes first
// creates the semaphore and a post made before the sleep is kept.
std::once_flag exit_wake_ready;

void make_exit_wake() { sem_init(&exit_wake, 0, 0); }

}  // namespace

int sceKernelCreateThread(const char *name, platform_thread_entry entry, int priority, int stack_size, unsigned,
                          void *) {
  std::lock_guard<std::mutex> hold(table_lock);
  if (!entry) return error_unknown_id;
  // Ids run from 0 to 15; a 17th creation is refused.
  if (thread_count == max_threads) return error_no_memory;
  thread_record &t = threads[thread_count];
  t.name = name ? name : "";
  t.entry = entry;
  t.priority = priority;
  t.stack_size = stack_size;
  return thread_count++;
}

// Only the pointer argp is handed on, so its block must stay valid for as long as the new thread
// uses it.
int sceKernelStartThread(int thread_id, unsigned arg_length, void *argp) {
  platform_thread_entry entry;
  {
    std::lock_guard<std::mutex> hold(table_lock);
    if (thread_id < 0 || thread_id >= thread_count) return error_unknown_id;
    if (threads[thread_id].started) return error_already_started;
    // Tested and set under one hold of the lock, so two simultaneous calls cannot both start the
    // thread.
    threads[thread_id].started = true;
    entry = threads[thread_id].entry;
  }
  // The host's default stack: the recorded size is far too small for a host thread.
  std::thread(entry, arg_length, argp).detach();
  return 0;
}

int sceKernelCreateCallback(const char *name, platform_callback function, void *common) {
  std::lock_guard<std::mutex> hold(table_lock);
  if (!function) return error_unknown_id;
  if (callback_count == max_callbacks) return error_no_memory;
  callback_record &c = callbacks[callback_count];
  c.name = name ? name : "";
  c.function = function;
  c.common = common;
  return callback_count++;
}

int sceKernelRegisterExitCallback(int callback_id) {
  {
    std::lock_guard<std::mutex> hold(table_lock);
    if (callback_id < 0 || callback_id >= callback_count) return error_unknown_id;
  }
  std::call_once(exit_wake_ready, make_exit_wake);
  exit_callback.store(callback_id);
  return 0;
}

int sceKernelSleepThreadCB() {
  std::call_once(exit_wake_ready, make_exit_wake);
  for (;;) {
    if (sem_wait(&exit_wake) != 0) continue;  // interrupted by a signal: wait again
    // The request is used up here even if no callback is registered yet; registering one later
    // does not replay it.
    if (!exit_pending.exchange(0)) continue;
    int id = exit_callback.load();
    if (id < 0) continue;
    callback_record c;
    {
      std::lock_guard<std::mutex> hold(table_lock);
      // Copied so that the callback runs with the lock released; it may then create threads or
      // callbacks itself without deadlocking.
      c = callbacks[id];
    }
    c.function(0, 0, c.common);
  }
}

void sceKernelExitGame() {
  // _exit skips the usual stdio flush, so buffered output would be lost without this.
  std::fflush(nullptr);
  _exit(exit_status.load());
}

void platform_set_exit_status(int status) { exit_status.store(status); }

int scePowerSetClockFrequency(int cpu_mhz, int ram_mhz, int bus_mhz) {
  clock_cpu.store(cpu_mhz);
  clock_ram.store(ram_mhz);
  clock_bus.store(bus_mhz);
  return 0;
}

void pspDebugScreenInit() { debug_screen_ready.store(1); }

platform_clock_frequency platform_clock_setting() { return {clock_cpu.load(), clock_ram.load(), clock_bus.load()}; }

int platform_debug_screen_ready() { return debug_screen_ready.load(); }

int platform_exit_callback_id() { return exit_callback.load(); }

void platform_request_exit() {
  std::call_once(exit_wake_ready, make_exit_wake);
  // Must precede the post: a sleeper woken first could find 0, use up the post and sleep on with
  // the request unserved.
  exit_pending.store(1);
  sem_post(&exit_wake);
}
