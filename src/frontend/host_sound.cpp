// The host audio output: probe, menu click and music, and the hand-off of the machine's
// sound blocks between the main thread and SDL's audio thread.
//
// The semaphores only wake the other side; the block pointers are the conditions, and both
// sides look at them again after every wake-up, so posts nobody waited for are harmless.
// Neither side ever waits without a bound: the main thread gives up after
// sound_handoff_wait_limit_ms (a paused or closed output never stops the machine) and the
// hook after sound_hook_wait_limit_ms (it then leaves its chunk silent).
#include "frontend/host_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>

#include "chipset/audio.h"
#include "chipset/chipset.h"
#include "core/machine.h"

SDL_AudioSpec machine_audio_spec;
u8 sound_blocks[2][sound_block_room];
std::atomic<u8 *> sound_fill_block{sound_blocks[1]};
u8 *sound_fill_pos = sound_blocks[1];
std::atomic<u8 *> sound_play_block{sound_blocks[0]};
SDL_semaphore *block_ready_sem;
SDL_semaphore *block_taken_sem;
std::atomic<int> sound_handoff_closing{-1};
std::atomic<int> hook_running{0};
int machine_sound_live;
int live_sound_mode = 2;
int sound_handoff_stalled;
Mix_Chunk *menu_click_chunk;

namespace {

constexpr int music_volume = 80;
constexpr Uint32 settle_ms = 333;  // time for a freed hook to leave before the output changes

Mix_Music *menu_music;

u8 *const block_a = sound_blocks[0];
u8 *const block_b = sound_blocks[1];

void fill_machine_audio_spec() {
  std::memset(&machine_audio_spec, 0, sizeof machine_audio_spec);
  machine_audio_spec.freq = host_sound_rate;
  machine_audio_spec.format = AUDIO_S16LSB;
  machine_audio_spec.channels = 1;
  machine_audio_spec.samples = host_sound_chunk_samples;
  machine_audio_spec.callback = machine_sound_hook;
  machine_audio_spec.userdata = nullptr;
}

void create_semaphores() {
  if (!block_ready_sem) block_ready_sem = SDL_CreateSemaphore(0);
  if (!block_taken_sem) block_taken_sem = SDL_CreateSemaphore(0);
}

bool mixer_open() { return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0; }

// Opens the mixer unless it is open already (here or by another part of the front-end).
void open_mixer() {
  if (!mixer_open()) Mix_OpenAudio(host_sound_rate, AUDIO_S16LSB, 1, host_sound_chunk_samples);
}

void post(SDL_semaphore *sem) {
  if (sem) SDL_SemPost(sem);
}

// Play block A, fill block B from its start.
void restart_blocks() {
  sound_play_block.store(block_a);
  sound_fill_block.store(block_b);
  sound_fill_pos = block_b;
  sound_handoff_stalled = 0;
}

// Waits until the hook has taken the block handed over before this one, the hand-off
// closes, or the time limit passes (then the output is taken as stalled).
void wait_for_previous_block() {
  const Uint32 start = SDL_GetTicks();
  while (sound_play_block.load() != sound_fill_block.load()) {
    if (sound_handoff_closing.load()) return;
    const Uint32 waited = SDL_GetTicks() - start;
    if (waited >= sound_handoff_wait_limit_ms) {
      sound_handoff_stalled = 1;
      return;
    }
    SDL_SemWaitTimeout(block_taken_sem, sound_handoff_wait_limit_ms - waited);
  }
}

}  // namespace

int probe_audio_output() {
  fill_machine_audio_spec();
  if (SDL_OpenAudio(&machine_audio_spec, nullptr) < 0) return 0;
  SDL_CloseAudio();
  audio_present = 1;
  return 1;
}

void open_menu_audio() {
  open_mixer();
  // Loaded afresh at every call, so the files found now are the ones heard.
  Mix_HaltMusic();
  if (menu_music) Mix_FreeMusic(menu_music);
  menu_music = nullptr;
  if (menu_click_chunk) Mix_FreeChunk(menu_click_chunk);
  menu_click_chunk = nullptr;
  const char *const click_path = "./data/click.wav";
  const char *const music_path = "./data/music.mod";
  SDL_RWops *click = SDL_RWFromFile(click_path, "rb");
  if (click) menu_click_chunk = Mix_LoadWAV_RW(click, 1);
  // Without a mixer there is nothing to play them on; with one, a file that does not load
  // is said.
  if (!menu_click_chunk && mixer_open()) std::fprintf(stderr, "menu sound %s cannot be loaded: %s\n", click_path, SDL_GetError());
  menu_music = Mix_LoadMUS(music_path);
  if (!menu_music && mixer_open()) std::fprintf(stderr, "menu music %s cannot be loaded: %s\n", music_path, SDL_GetError());
  if (menu_music) Mix_PlayMusic(menu_music, -1);  // looped for ever
  Mix_VolumeMusic(music_volume);
  create_semaphores();
}

void play_menu_click() {
  if (menu_click_chunk) Mix_PlayChannelTimed(-1, menu_click_chunk, 0, -1);
}

void hold_audio_output() { SDL_PauseAudio(1); }

int start_machine_sound() {
  sound_handoff_closing.store(-1);
  hook_running.store(0);
  fill_machine_audio_spec();
  create_semaphores();
  // The hook is called by the mixer's output; without a mixer there is no machine sound.
  open_mixer();
  if (!mixer_open() || !block_ready_sem || !block_taken_sem) return 0;
  SDL_PauseAudio(1);
  Mix_HookMusic(machine_sound_hook, nullptr);
  restart_blocks();
  output_period_set = 1;
  audio_present = 1;
  machine_sound_live = 1;
  SDL_PauseAudio(0);
  return 1;
}

void stop_machine_sound() {
  if (!machine_sound_live) return;
  SDL_PauseAudio(1);
  if (hook_running.load()) {
    sound_handoff_closing.store(-1);
    post(block_ready_sem);
  }
  SDL_Delay(settle_ms);
  machine_sound_live = 0;
}

void pass_full_sound_block() {
  // Every hand-over opens the hand-off again.
  sound_handoff_closing.store(0);
  post(block_ready_sem);
  if (machine_sound_live && block_taken_sem) {
    if (sound_handoff_stalled && sound_play_block.load() == sound_fill_block.load()) sound_handoff_stalled = 0;
    if (!sound_handoff_stalled) wait_for_previous_block();
  }
  // Filling goes on in the block the hook does not copy next. While the output does not
  // take blocks that is the block just filled: its samples are dropped.
  u8 *const next = sound_play_block.load() == block_a ? block_b : block_a;
  sound_fill_block.store(next);
  sound_fill_pos = next;
  // A hook woken by the first post before the switch found no block yet and waits again:
  // wake it once more now that the block is there.
  post(block_ready_sem);
}

void machine_sound_hook(void *, u8 *stream, int length) {
  hook_running.store(1);
  if (sound_handoff_closing.load() || length <= 0) {
    hook_running.store(0);
    return;
  }
  const Uint32 start = SDL_GetTicks();
  while (sound_play_block.load() == sound_fill_block.load()) {
    const Uint32 waited = SDL_GetTicks() - start;
    if (waited >= sound_hook_wait_limit_ms || !block_ready_sem) {
      hook_running.store(0);
      return;
    }
    SDL_SemWaitTimeout(block_ready_sem, sound_hook_wait_limit_ms - waited);
    if (sound_handoff_closing.load() && sound_play_block.load() == sound_fill_block.load()) {
      hook_running.store(0);
      return;
    }
  }
  // One block holds 1024 bytes; a longer request gets silence after them.
  u8 *const block = sound_play_block.load();
  const std::size_t wanted = static_cast<std::size_t>(length);
  const std::size_t copied = wanted < sound_block_bytes ? wanted : sound_block_bytes;
  std::memcpy(stream, block, copied);
  if (copied < wanted) std::memset(stream + copied, 0, wanted - copied);
  sound_play_block.store(sound_fill_block.load());
  post(block_taken_sem);
  hook_running.store(0);
}

void route_menu_music_to_mixer() {
  sound_handoff_closing.store(-1);
  post(block_ready_sem);  // frees a hook that waits
  SDL_Delay(settle_ms);
  SDL_PauseAudio(1);
  Mix_HookMusic(nullptr, nullptr);  // the mixer's own music, the menu module, plays again
  Mix_VolumeMusic(music_volume);
  SDL_PauseAudio(0);
}

void route_machine_sound_to_mixer() {
  SDL_PauseAudio(1);
  Mix_HookMusic(machine_sound_hook, nullptr);
  SDL_PauseAudio(0);
}

void retune_sound_for_throttle() {
  output_sample_period = sample_period_for_speed(cpu_speed);
  audio_rearm_slot();
  restart_blocks();
}
