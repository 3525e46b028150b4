// The four audio channels and the output mixer as the rest of the chipset calls them. The
// channels and the mixer are still to come; until then no channel ever plays.
#pragma once
#include "core/types.h"

// machine_time units between two output samples (set by the front-end's sound hand-off).
extern u32 output_sample_period;
// The front-end found an audio device / has set output_sample_period.
extern int audio_present;
extern int output_period_set;

// Handler of event slot 2.
void audio_event();
// Mixes the channels up to machine_time (only while sound is on).
void audio_mix_to_now();
// The per-line audio DMA fetch (only while sound is on).
void audio_fetch_dma_words();
// Audio registers 0x0A0-0x0DA of channel (reg - 0xA0) >> 4.
void audio_register_write(u32 reg, u32 value);
// The channels take a new ADKCON or new DMA bits.
void audio_apply_adkcon();
void audio_apply_dmacon();
// Slot 2 at the nearest channel countdown, or disarmed; next_due_time is the caller's.
void audio_rearm_slot();
// Machine reset of the channels and the mixer.
void audio_reset();
