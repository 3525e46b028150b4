// Starting and stopping the machine's sound output through the host's sound hand-off,
// at start-up and when the sound setting changes (after a menu, when turbo starts or ends).
#include "chipset/audio.h"
#include "chipset/chipset.h"
#include "core/machine.h"
#include "host/host_sound.h"

namespace {
constexpr u32 standard_sample_period = 41113;  // 44,100 samples per emulated second
}

int audio_open_output() {
  output_period_set = 0;
  const int result = start_machine_sound();
  // The host normally sets the period from the throttle; never leave it unset.
  if (!output_period_set) output_sample_period = standard_sample_period;
  return result;
}

void audio_apply_sound_setting() {
  if (audio_present && live_sound_mode != sound_output_level) {
    stop_machine_sound();
    sound_output_level = live_sound_mode;
    if (sound_output_level) {
      output_period_set = 0;
      if (start_machine_sound()) {
        // The channels stood still while sound was off; mixing starts over from just
        // before now.
        last_mix_time = machine_time - 1;
        output_countdown = output_sample_period;
      } else {
        sound_output_level = 0;
      }
    }
  }
  // Sound off: slot 2 has nothing to do. Switching sound on does not re-arm it; the next
  // register write that re-arms it, or the line-end mixing, picks the channels up again.
  if (!sound_output_level) {
    event_slots[slot_audio].armed = 0;
    update_next_due_time();
  }
}
