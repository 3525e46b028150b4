// The machine started as the program starts it, but without the menus, a window or sound:
// for the headless-run tool, tests and benchmarks. It runs on the headless host, whose
// screen in memory has the pixel format of the program's, so the frames are the ones the
// program would show.
#pragma once
#include <functional>
#include <string>

#include "core/types.h"

namespace headless {

struct machine_setup {
  std::string rom;  // Kickstart image; empty: the built-in boot ROM
  std::string df0;  // disk images inserted at start-up (none when empty)
  std::string df1;
  int frameskip = 0;  // 0 draws every frame, n one frame in n + 1, -1 automatic pacing
  int cpu_speed = 0;  // 0 normal speed: every line of every frame
  bool sound = false; // the machine's sound mixed (for a capture); no host output is opened
};

// Sets the machine up; false with the reason in *error.
bool start_machine(const machine_setup &setup, std::string *error);

struct run_report {
  u32 frames = 0;         // frame ends that passed
  u32 frames_drawn = 0;   // frames drawn into the host screen
  u64 cycles = 0;         // emulated processor clock cycles (machine time / 256)
  double host_seconds = 0;
  // Host seconds from the first frame end to the last: the run without its start (the
  // machine reset and the start-up's wait for the host's events to settle).
  double running_seconds = 0;
  bool halted = false;    // the processor stopped on a halting fault
  // Frames of 20 ms emulated per host second after the first frame, as a multiple of real
  // time.
  double speed() const { return running_seconds > 0 && frames > 1 ? (frames - 1) / 50.0 / running_seconds : 0; }
};

// Runs the machine (starting with its reset) for the given number of frames. After every
// drawn frame, on_drawn (when given) is called with the count of frame ends so far; the
// host screen then holds that frame.
run_report run_frames(u32 frames, const std::function<void(u32 frame)> &on_drawn = {});

// Peak resident memory of this process, in kilobytes.
long peak_resident_kb();
// Resident memory now, in kilobytes: the process's own data and the mapped files (the
// program and its shared libraries); 0 where the host does not tell.
struct resident_memory {
  long own_kb = 0;
  long files_kb = 0;
};
resident_memory resident_now();

// Closes the host screen and frees the machine's memory, as the program's shut-down does.
void stop_machine();

}  // namespace headless
