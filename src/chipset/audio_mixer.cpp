// The output mixer: the clock of the four channels and the writer of the sound blocks.
//
// Time advances in jumps to the next event, a channel countdown or the next output sample,
// never per colour clock. A sample falling due at the same moment as a channel change is
// taken before the change. The countdowns always count from last_mix_time, which every call
// moves to the present, so a countdown that a register write sets right after mixing is a
// distance from now, and slot 2 armed at now plus the smallest countdown fires exactly
// when that channel changes.
#include "chipset/audio.h"
#include "chipset/chipset.h"
#include "chipset/seams.h"
#include "core/machine.h"
#include "host/host_sound.h"

// 44,100 samples per emulated second at the normal speed.
u32 output_sample_period = 41113;
u32 output_countdown = 41113;
u32 last_mix_time;
int audio_present;
int output_period_set;
void (*sound_block_hook)(const u8 *block, u32 bytes);

u32 sample_period_for_speed(int speed) {
  if (speed == 0 || speed == 1) return 41113;  // 44,100 samples per emulated second
  if (speed == 2 || speed == 3) return 35578;  // about 50,961
  return 32152;                                // about 56,391 (faster, turbo, out of range)
}

namespace {

constexpr std::ptrdiff_t block_fill_bytes = sound_block_bytes;

// One output sample: the four channels' bytes times their volumes, muted channels left
// out. There is no clipping or scaling; with volumes of at most 63 the sum lies between
// -32,256 and 32,004.
inline void write_output_sample() {
  // Products and sum taken modulo 2^32 (the low bits of the signed values), so no volume
  // can overflow the host's arithmetic.
  u32 bits = 0;
  for (unsigned n = 0; n < audio_channel_count; n++)
    bits += (static_cast<u32>(audio_output[n]) * audio_volume[n]) & audio_mod_mask[n];
  // Signed 16-bit little-endian, as the host output plays it.
  sound_fill_pos[0] = static_cast<u8>(bits);
  sound_fill_pos[1] = static_cast<u8>(bits >> 8);
  sound_fill_pos += 2;
  u8 *const block = sound_fill_block.load(std::memory_order_relaxed);
  if (sound_fill_pos - block >= block_fill_bytes) {
    if (sound_block_hook) sound_block_hook(block, sound_block_bytes);
    pass_full_sound_block();
  }
}

}  // namespace

void audio_mix_to_now() {
  u32 elapsed = machine_time - last_mix_time;
  for (;;) {
    // The nearest event: the next output sample or an active channel's countdown.
    u32 step = output_countdown;
    for (unsigned n = 0; n < audio_channel_count; n++)
      if (audio_state[n] != audio_idle && audio_countdown[n] < step) step = audio_countdown[n];
    if (step > elapsed) break;

    for (unsigned n = 0; n < audio_channel_count; n++) audio_countdown[n] -= step;
    output_countdown -= step;
    if (output_countdown == 0) {
      output_countdown = output_sample_period;
      write_output_sample();
    }
    for (unsigned n = 0; n < audio_channel_count; n++)
      if (audio_countdown[n] == 0 && audio_state[n] != audio_idle) audio_state_handlers[n][audio_state[n] & 7]();
    elapsed -= step;
  }
  // The rest of the time is taken off the countdowns (every one stays above 0), so they
  // count from now.
  for (unsigned n = 0; n < audio_channel_count; n++) audio_countdown[n] -= elapsed;
  output_countdown -= elapsed;
  last_mix_time = machine_time;
}

void audio_rearm_slot() {
  event_slot &slot = event_slots[slot_audio];
  slot.base_time = machine_time;
  u32 nearest = audio_no_period;
  for (unsigned n = 0; n < audio_channel_count; n++)
    if (audio_state[n] != audio_idle && audio_countdown[n] < nearest) nearest = audio_countdown[n];
  if (nearest == audio_no_period) {
    slot.armed = 0;
    return;
  }
  slot.armed = 1;
  slot.due_time = machine_time + nearest;
}

void audio_event() {
  if (!sound_output_level) {
    // Sound off: back only after a whole wrap of the clock.
    event_slots[slot_audio].due_time = machine_time - 1;
    return;
  }
  audio_mix_to_now();
  audio_rearm_slot();
}
