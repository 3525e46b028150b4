// Starting and stopping the machine's sound output through the front-end's sound hand-off.
#include "chipset/audio.h"
#include "chipset/chipset.h"
#include "core/machine.h"
#include "frontend/host_sound.h"

namespace {
constexpr u32 standard_sample_period = 41113;  // 44,100 samples per emulated second
}

int audio_open_output() {
  output_period_set = 0;
  const int result = start_machine_sound();
  if (!output_period_set) output_sample_period = standard_sample_period;
  return result;
}

// Sound off: slot 2 has nothing to do.
void audio_apply_sound_setting() {
  if (!sound_output_level) {
    event_slots[slot_audio].armed = 0;
    update_next_due_time();
  }
}
