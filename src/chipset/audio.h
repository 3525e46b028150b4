// The four audio channels and the output mixer.
//
// Each channel plays 8-bit signed samples, two per chip RAM word, one byte per period, and
// runs as a small state machine on a countdown in machine_time units. The mixer runs the
// countdowns down to the present, calls the handler of a channel's state when its
// countdown reaches 0, and writes one signed 16-bit mono sample at every
// output_sample_period into the host's fill block; a full block of 1024 bytes is
// handed over with pass_full_sound_block.
#pragma once
#include "core/types.h"

constexpr unsigned audio_channel_count = 4;

// A period or countdown of all ones: the channel has no period and waits.
constexpr u32 audio_no_period = 0xFFFFFFFFu;

// Channel states.
enum audio_state_code : u32 {
  audio_idle = 0,
  audio_dma_starting = 1,  // DMA switched on, waiting for the line end
  audio_high_byte = 2,     // the high byte of playing_word is being played
  audio_low_byte = 3,      // the low byte is being played
  audio_first_word = 5,    // the first DMA word has been fetched
};

struct audio_voice {
  u32 period;         // units per sample; audio_no_period: none
  u8 dma_on;          // DMACON enables this channel's DMA (DMAEN and its bit)
  u8 irq_pending;     // the fetch wrapped to the start: the next word change interrupts
  u8 fetch_request;   // 2: fetch the next word at the next line end
  u32 start;          // AUDxLC
  u32 pointer;        // chip address of the next word to fetch
  u32 words_left;     // words until the fetch wraps to the start (16-bit count)
  u16 playing_word;   // the word whose two bytes are being played
  u16 next_word;      // the word taken over at the next word change
  u16 length;         // AUDxLEN in words
};

extern audio_voice audio_voices[audio_channel_count];
extern u32 audio_state[audio_channel_count];
extern u32 audio_countdown[audio_channel_count];
extern s32 audio_output[audio_channel_count];    // the signed byte being played
extern u32 audio_volume[audio_channel_count];    // 0..63
extern u32 audio_mod_mask[audio_channel_count];  // 0 mutes the channel, all ones passes it

// One row per channel, eight entries indexed by state.
extern void (*const audio_state_handlers[audio_channel_count][8])();

// Register writes of channel n (0..3); each mixes up to now first while sound is on.
void write_audxlch(unsigned n, u32 value);
void write_audxlcl(unsigned n, u32 value);
void write_audxlen(unsigned n, u32 value);
void write_audxper(unsigned n, u32 value);
void write_audxvol(unsigned n, u32 value);
void write_audxdat(unsigned n, u32 value);
// Audio registers 0x0A0-0x0DA by offset: channel (offset - 0xA0) >> 4.
void audio_register_write(u32 reg, u32 value);

// The channels take a new ADKCON (after every ADKCON write) or new DMA bits (after every
// DMACON write while sound is on).
void audio_apply_adkcon();
void audio_apply_dmacon();
// The per-line audio DMA fetch (line end, while sound is on).
void audio_fetch_dma_words();
// Machine reset of the channels and the mixer.
void audio_reset();

// --- Mixer ---

// machine_time units between two output samples (set by the host's throttle retune).
extern u32 output_sample_period;
// output_sample_period for a speed setting (more samples an emulated second at the faster
// settings).
u32 sample_period_for_speed(int speed);
// Units until the next output sample.
extern u32 output_countdown;
// The machine_time up to which the channels have been mixed; the countdowns count from it.
extern u32 last_mix_time;
// The host found an audio device / has set output_sample_period.
extern int audio_present;
extern int output_period_set;

// Mixes the channels up to machine_time (only while sound is on).
void audio_mix_to_now();
// Slot 2 at the nearest channel countdown, or disarmed; next_due_time is the caller's.
void audio_rearm_slot();
// Handler of event slot 2.
void audio_event();
