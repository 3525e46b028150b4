// The four audio channels: their registers, the DMA switch, the per-line DMA fetch and the
// state handlers that the mixer calls when a channel's countdown runs out.
//
// With DMA a channel plays high byte, low byte, high byte of the next word and so on, one
// byte per period. It asks for its next word each time it starts a word, and the word
// arrives at the next line end, which is why a period is never shorter than half a line.
// It interrupts once when DMA starts and then each time the last word of the sample
// begins to play. Fed by the processor (AUDxDAT without DMA) it interrupts at every word
// change and stops at a word change at which the previous interrupt is still pending.
#include "chipset/audio.h"

#include "chipset/chipset.h"
#include "core/machine.h"
#include "core/memory.h"

audio_voice audio_voices[audio_channel_count];
u32 audio_state[audio_channel_count];
u32 audio_countdown[audio_channel_count];
s32 audio_output[audio_channel_count];
u32 audio_volume[audio_channel_count];
u32 audio_mod_mask[audio_channel_count];

namespace {

inline u32 line_units() { return static_cast<u32>(line_length) << 9; }
// Half a line: the shortest period DMA can feed.
inline u32 period_floor() { return static_cast<u32>(line_length) << 8; }

inline u32 aud_bit(unsigned n) { return 0x80u << n; }
inline void raise_aud(unsigned n) { write_intreq_then_cia(reg_set_clr | aud_bit(n)); }

// Every address the channels compute is kept inside chip RAM.

inline s32 high_byte(u16 word) { return static_cast<s8>(static_cast<u8>(word >> 8)); }
inline s32 low_byte(u16 word) { return static_cast<s8>(static_cast<u8>(word)); }

inline bool attach_volume(unsigned n) { return ADKCON & (1u << n); }
inline bool attach_period(unsigned n) { return ADKCON & (0x10u << n); }
inline bool period_only(unsigned n) { return attach_period(n) && !attach_volume(n); }

// The volume register's rule: bit 6 is full volume (64 plays as 63), else the low six
// bits. Volume modulation takes its words by the same rule, so no channel is ever louder
// than 63 and the sum of the four never leaves 16 bits.
inline u32 volume_from_word(u32 value) { return (value & 0x40) ? 63 : (value & 63); }

// A period word: 0 is no period, anything shorter than half a line plays at half a line.
inline u32 period_from_word(u32 value) {
  if (!value) return audio_no_period;
  const u32 units = (value & 0xFFFF) << 9;
  return units < period_floor() ? period_floor() : units;
}

// Slot 2 re-armed for a countdown changed by a register write (outside a firing pass).
inline void rearm_from_register() {
  audio_rearm_slot();
  update_next_due_time();
}

inline void mix_first() {
  if (sound_output_level) audio_mix_to_now();
}

// --- State handlers, one set per channel ---

template <unsigned n>
void state_none() {}

template <unsigned n>
void state_never_entered() {
  audio_state[n] = audio_idle;
}

// DMA switched on: at the line end the channel raises its start interrupt and fetches its
// first word, which it begins to play one line later.
template <unsigned n>
void state_dma_starting() {
  audio_voice &v = audio_voices[n];
  audio_countdown[n] = line_units();
  audio_state[n] = audio_first_word;
  raise_aud(n);
  v.next_word = chip_ram_word(v.pointer);
  if (v.words_left == 1) {
    // A one-word sample: the next fetch takes the same word again, never the one after it.
    v.pointer = v.start;
  } else {
    v.words_left = (v.words_left - 1) & 0xFFFF;
    v.pointer += 2;
  }
}

template <unsigned n>
void state_first_word() {
  audio_voice &v = audio_voices[n];
  v.playing_word = v.next_word;
  audio_output[n] = high_byte(v.playing_word);
  audio_countdown[n] = v.period;
  audio_state[n] = audio_high_byte;
  if (!period_only(n)) v.fetch_request = 2;
}

// The high byte has played: the low byte follows. A channel that modulates the next one's
// period changes word here too, each of its words lasting one period.
template <unsigned n>
void state_high_byte() {
  audio_voice &v = audio_voices[n];
  audio_output[n] = low_byte(v.playing_word);
  audio_countdown[n] = v.period;
  audio_state[n] = audio_low_byte;
  if (!attach_period(n)) return;
  if (v.irq_pending && v.dma_on) raise_aud(n);
  v.irq_pending = 0;
  v.playing_word = v.next_word;
  if (v.dma_on) v.fetch_request = 2;
  if constexpr (n < 3) audio_voices[n + 1].period = period_from_word(v.playing_word);
}

// The low byte has played: the word changes.
template <unsigned n>
void state_low_byte() {
  audio_voice &v = audio_voices[n];
  audio_countdown[n] = v.period;
  if ((read_intreq() & aud_bit(n)) && !v.dma_on) {
    // Fed by the processor, which has not answered the last interrupt: the channel stops.
    audio_state[n] = audio_idle;
    audio_output[n] = 0;
    return;
  }
  audio_state[n] = audio_high_byte;
  const bool only_period = period_only(n);
  if (!only_period && (!v.dma_on || v.irq_pending)) raise_aud(n);
  v.playing_word = v.next_word;
  audio_output[n] = high_byte(v.playing_word);
  v.irq_pending = 0;
  if (v.dma_on && !only_period) v.fetch_request = 2;
  if constexpr (n < 3)
    if (attach_volume(n)) audio_volume[n + 1] = volume_from_word(v.playing_word);
}

}  // namespace

// States 4, 6 and 7 are never entered; their handlers put the channel back to idle.
#define AUDIO_HANDLER_ROW(n)                                                                        \
  {state_none<n>,          state_dma_starting<n>, state_high_byte<n>,          state_low_byte<n>, \
   state_never_entered<n>, state_first_word<n>,   state_never_entered<n>, state_never_entered<n>}

void (*const audio_state_handlers[audio_channel_count][8])() = {
    AUDIO_HANDLER_ROW(0),
    AUDIO_HANDLER_ROW(1),
    AUDIO_HANDLER_ROW(2),
    AUDIO_HANDLER_ROW(3),
};

#undef AUDIO_HANDLER_ROW

// --- Registers ---

void write_audxlch(unsigned n, u32 value) {
  mix_first();
  audio_voice &v = audio_voices[n & 3];
  v.start = (v.start & 0xFFFF) | ((value & 0xFFFF) << 16);
}

void write_audxlcl(unsigned n, u32 value) {
  mix_first();
  audio_voice &v = audio_voices[n & 3];
  v.start = (v.start & 0xFFFF0000u) | (value & 0xFFFE);
}

void write_audxlen(unsigned n, u32 value) {
  mix_first();
  audio_voices[n & 3].length = static_cast<u16>(value);
}

void write_audxvol(unsigned n, u32 value) {
  mix_first();
  audio_volume[n & 3] = volume_from_word(value);
}

void write_audxper(unsigned n, u32 value) {
  mix_first();
  n &= 3;
  audio_voice &v = audio_voices[n];
  const u32 period = period_from_word(value & 0xFFFF);
  if (v.period == audio_no_period && period != audio_no_period) {
    // A channel waiting without a period resumes one colour clock later.
    audio_countdown[n] = colour_clock_units;
    if (sound_output_level) rearm_from_register();
  }
  v.period = period;
}

// The word goes to the holding word, which the channel takes over at its next word change.
// An idle channel whose interrupt is not pending starts on it at once: it plays the high
// byte now and raises its interrupt, asking for the following word. This runs with sound
// on or off.
void write_audxdat(unsigned n, u32 value) {
  mix_first();
  n &= 3;
  audio_voice &v = audio_voices[n];
  const u16 word = static_cast<u16>(value);
  v.next_word = word;
  if (audio_state[n] != audio_idle) return;
  v.playing_word = word;
  if (read_intreq() & aud_bit(n)) return;
  audio_state[n] = audio_high_byte;
  audio_output[n] = high_byte(word);
  raise_aud(n);
  audio_countdown[n] = v.period;
  rearm_from_register();
}

void audio_register_write(u32 reg, u32 value) {
  const unsigned n = ((reg - 0xA0) >> 4) & 3;
  switch (reg & 0xE) {
    case 0x0: write_audxlch(n, value); break;
    case 0x2: write_audxlcl(n, value); break;
    case 0x4: write_audxlen(n, value); break;
    case 0x6: write_audxper(n, value); break;
    case 0x8: write_audxvol(n, value); break;
    case 0xA: write_audxdat(n, value); break;
    default: break;  // spare offsets
  }
}

void audio_apply_adkcon() {
  for (unsigned n = 0; n < audio_channel_count; n++)
    audio_mod_mask[n] = (ADKCON & (0x11u << n)) ? 0 : 0xFFFFFFFFu;
}

void audio_apply_dmacon() {
  for (unsigned n = 0; n < audio_channel_count; n++) {
    audio_voice &v = audio_voices[n];
    const u8 wanted = (DMACON & dma_master) ? static_cast<u8>((DMACON >> n) & 1) : 0;
    if (wanted == v.dma_on) continue;
    v.dma_on = wanted;
    if (wanted) {
      // A channel still playing on keeps running, now with DMA.
      if (audio_state[n] != audio_idle) continue;
      audio_state[n] = audio_dma_starting;
      audio_countdown[n] = event_slots[slot_line_end].due_time - machine_time;
      v.pointer = v.start;
      v.words_left = v.length;
    } else if (audio_state[n] == audio_dma_starting || audio_state[n] == audio_first_word) {
      audio_state[n] = audio_idle;
      audio_output[n] = 0;
    }
    // Switched off while a word plays: the channel plays on as if fed by the processor.
  }
}

void audio_fetch_dma_words() {
  for (unsigned n = 0; n < audio_channel_count; n++) {
    audio_voice &v = audio_voices[n];
    if (v.fetch_request != 2) continue;
    v.fetch_request = 0;
    v.next_word = chip_ram_word(v.pointer);
    v.pointer += 2;
    if (audio_state[n] != audio_high_byte && audio_state[n] != audio_low_byte) continue;
    if (v.words_left == 1) {
      // The sample's last word: the fetch wraps, and the interrupt comes when it plays.
      v.pointer = v.start;
      v.words_left = v.length;
      v.irq_pending = 1;
    } else {
      v.words_left = (v.words_left - 1) & 0xFFFF;  // a length of 0 counts 65,536 words
    }
  }
}

// The channel records are cleared; their states, countdowns, outputs, volumes and masks
// are kept, so a channel caught playing runs out its countdown and then waits without a
// period.
void audio_reset() {
  for (audio_voice &v : audio_voices) {
    v = audio_voice{};
    v.period = audio_no_period;
  }
  output_countdown = output_sample_period;
  last_mix_time = 0;
  event_slots[slot_audio].base_time = machine_time;
  audio_rearm_slot();
  update_next_due_time();
}
