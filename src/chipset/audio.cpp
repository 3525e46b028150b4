// The audio channels and the mixer. Sound is still to come: for now no channel plays, so
// the mixer has nothing to mix and slot 2 is never left armed.
#include "chipset/audio.h"
#include "chipset/chipset.h"
#include "core/machine.h"

// 44,100 samples per emulated second at the normal speed.
u32 output_sample_period = 41113;
int audio_present;
int output_period_set;

void audio_event() {
  if (!sound_output_level) {
    // Sound off: back only after a whole wrap of the clock.
    event_slots[slot_audio].due_time = machine_time - 1;
    return;
  }
  audio_mix_to_now();
  audio_rearm_slot();
}

void audio_mix_to_now() {}
void audio_fetch_dma_words() {}
void audio_register_write(u32, u32) {}
void audio_apply_adkcon() {}
void audio_apply_dmacon() {}

void audio_rearm_slot() {
  event_slot &slot = event_slots[slot_audio];
  slot.base_time = machine_time;
  slot.armed = 0;  // no channel plays
}

void audio_reset() {}
