#include "frontend/host_sound.h"

#include <SDL.h>

#include <cstring>

#include "chipset/audio.h"

int machine_sound_live;

namespace {

constexpr int output_rate = 44100;
constexpr int output_chunk_samples = 512;
constexpr int stop_settle_ms = 333;

void silence(void *, Uint8 *stream, int length) { std::memset(stream, 0, static_cast<std::size_t>(length)); }

}  // namespace

int probe_audio_output() {
  SDL_AudioSpec spec = {};
  spec.freq = output_rate;
  spec.format = AUDIO_S16LSB;
  spec.channels = 1;
  spec.samples = output_chunk_samples;
  spec.callback = silence;
  if (SDL_OpenAudio(&spec, nullptr) < 0) return 0;
  SDL_CloseAudio();
  audio_present = 1;
  return 1;
}

int start_machine_sound() {
  machine_sound_live = 1;
  return 1;
}

void stop_machine_sound() {
  if (!machine_sound_live) return;
  SDL_PauseAudio(1);
  SDL_Delay(stop_settle_ms);
  machine_sound_live = 0;
}
