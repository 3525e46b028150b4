// The host audio output: the hand-off of the machine's sound blocks to SDL's audio thread,
// and the menu's click and music through SDL_mixer.
//
// While the machine runs, the mixer's music is replaced by a hook that plays the machine's
// sound: the chipset's mixer fills 1024-byte blocks of signed 16-bit little-endian mono
// samples on the main thread and hands each full block over with pass_full_sound_block;
// the hook, on the audio thread, copies it into the output. Two counting semaphores wake
// the two sides; the block pointers are the conditions, so the sound lags by one block.
// While a menu is shown the hook is removed and the mixer plays the menu music.
//
// The calls of host/host_sound.h, here: probe_audio_output opens the audio device with the
// output's format and closes it again at once; start_machine_sound installs the hook and
// starts the hand-off (closed until the first full block); stop_machine_sound pauses the
// output and frees a hook waiting for a block; pass_full_sound_block, on the main thread,
// hands the full fill block over and goes on filling the other one.
#pragma once
#include <atomic>

#include "core/types.h"
#include "host/host_sound.h"

struct SDL_AudioSpec;
struct SDL_semaphore;
struct Mix_Chunk;

constexpr int host_sound_rate = 44100;
constexpr int host_sound_chunk_samples = 512;

// The output's format: 44,100 Hz, signed 16-bit little-endian, mono, 512-sample chunks,
// callback machine_sound_hook.
extern SDL_AudioSpec machine_audio_spec;

// Blocks A (0) and B (1); the mixer fills sound_fill_block from sound_fill_pos.
extern u8 sound_blocks[2][sound_block_room];
// The block the hook copies next; equal to sound_fill_block when no full block waits.
extern std::atomic<u8 *> sound_play_block;
extern SDL_semaphore *block_ready_sem;  // posted when a block is full, and when closing
extern SDL_semaphore *block_taken_sem;  // posted by the hook after each copy
// -1 while the hand-off is closed or closing (neither side waits, the hook copies
// nothing), 0 while it is open.
extern std::atomic<int> sound_handoff_closing;
extern std::atomic<int> hook_running;  // 1 while machine_sound_hook runs
extern int machine_sound_live;         // 1 between start_machine_sound and stop_machine_sound
// The main thread gave up waiting for the output to take a block: it hands blocks over
// without waiting until the hook takes one again (main thread only).
extern int sound_handoff_stalled;
extern Mix_Chunk *menu_click_chunk;

// The longest time the main thread waits for the audio thread to take a block; past it
// the audio output is taken as stalled and the machine goes on without waiting until the
// output takes blocks again.
constexpr u32 sound_handoff_wait_limit_ms = 250;
// The longest time the hook waits for a block before it leaves the chunk silent.
constexpr u32 sound_hook_wait_limit_ms = 100;

// Opens the mixer, loads the click "./data/click.wav" and starts the music
// "./data/music.mod" looped at music volume 80; creates the two semaphores. A missing file
// leaves the menu without that sound.
void open_menu_audio();
// The click, once, on the first free mixer channel.
void play_menu_click();
// Pauses the output.
void hold_audio_output();
// Audio thread: the mixer's music hook.
void machine_sound_hook(void *user_data, u8 *stream, int length);
// Before a menu: closes the hand-off and gives the output back to the menu music.
void route_menu_music_to_mixer();
// After a menu: the hook plays the machine's sound again.
void route_machine_sound_to_mixer();
