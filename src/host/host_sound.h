// What the machine asks of the host's sound output: a probe, the start and stop of the
// machine's sound, and the hand-off of each full block of samples the chipset's mixer
// writes (signed 16-bit little-endian mono) into the block the host gives it.
#pragma once
#include <atomic>

#include "core/types.h"

// Bytes filled in a block before it is handed over (512 samples).
constexpr u32 sound_block_bytes = 1024;
// Room of each block.
constexpr u32 sound_block_room = 8448;

// The block the mixer fills and where its next sample goes (the machine's thread).
extern std::atomic<u8 *> sound_fill_block;
extern u8 *sound_fill_pos;
// The sound level the host wants (2 on, 0 off), put into effect by audio_apply_sound_setting.
extern int live_sound_mode;

// 1 (and audio_present set) when the host has a sound output for the machine.
int probe_audio_output();
// Starts the hand-off of the machine's sound; 1, or 0 when it cannot start.
int start_machine_sound();
// Stops it; nothing when it is not running.
void stop_machine_sound();
// The fill block is full: the host takes it and the mixer goes on in the block it is given.
void pass_full_sound_block();
// The sound output follows the speed setting: output_sample_period from cpu_speed, slot 2
// re-armed, the blocks started afresh.
void retune_sound_for_throttle();
