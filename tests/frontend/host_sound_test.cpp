// The host audio output under SDL's dummy audio driver: the probe, the menu click and music
// from files the test writes, the block hand-off between the main thread and the hook
// (the test itself stands in for the audio thread while the output is paused), the bounded
// waits, the throttle retune and the sound setting switch.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "chipset/audio.h"
#include "chipset/chipset.h"
#include "core/machine.h"
#include "frontend/host_sound.h"

namespace {

namespace fs = std::filesystem;

void put16(std::vector<u8> &v, u32 x) {
  v.push_back(static_cast<u8>(x));
  v.push_back(static_cast<u8>(x >> 8));
}
void put32(std::vector<u8> &v, u32 x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}
void put16_be(std::vector<u8> &v, u32 x) {
  v.push_back(static_cast<u8>(x >> 8));
  v.push_back(static_cast<u8>(x));
}

// A short click: 20 ms of a decaying 2 kHz tone, 22,050 Hz signed 16-bit mono.
std::vector<u8> click_wav() {
  std::vector<s16> pcm;
  for (int i = 0; i < 441; i++)
    pcm.push_back(static_cast<s16>(12000.0 * std::exp(-i / 80.0) * std::sin(i * 2.0 * M_PI * 2000.0 / 22050.0)));
  std::vector<u8> f = {'R', 'I', 'F', 'F'};
  put32(f, static_cast<u32>(36 + 2 * pcm.size()));
  for (char c : std::string("WAVEfmt ")) f.push_back(static_cast<u8>(c));
  put32(f, 16);
  put16(f, 1);
  put16(f, 1);
  put32(f, 22050);
  put32(f, 44100);
  put16(f, 2);
  put16(f, 16);
  for (char c : std::string("data")) f.push_back(static_cast<u8>(c));
  put32(f, static_cast<u32>(2 * pcm.size()));
  for (s16 s : pcm) put16(f, static_cast<u16>(s));
  return f;
}

// A four-channel module of one pattern: a looped square-wave instrument playing a note
// every eighth row.
std::vector<u8> tiny_mod() {
  std::vector<u8> f(20, 0);
  const char title[] = "test tune";
  std::memcpy(f.data(), title, sizeof title - 1);
  for (int i = 0; i < 31; i++) {
    std::vector<u8> header(22, 0);
    if (i == 0) {
      put16_be(header, 16);  // length in words
      header.push_back(0);   // finetune
      header.push_back(48);  // volume
      put16_be(header, 0);   // loop start
      put16_be(header, 16);  // loop length
    } else {
      put16_be(header, 0);
      header.push_back(0);
      header.push_back(0);
      put16_be(header, 0);
      put16_be(header, 1);
    }
    f.insert(f.end(), header.begin(), header.end());
  }
  f.push_back(1);    // song length
  f.push_back(127);  // restart
  for (int i = 0; i < 128; i++) f.push_back(0);
  for (char c : std::string("M.K.")) f.push_back(static_cast<u8>(c));
  const u16 periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
  for (int row = 0; row < 64; row++) {
    for (int channel = 0; channel < 4; channel++) {
      if (channel == 0 && row % 8 == 0) {
        const u16 p = periods[(row / 8) % 8];
        f.push_back(static_cast<u8>(p >> 8));  // instrument 1: high nibble 0
        f.push_back(static_cast<u8>(p));
        f.push_back(0x10);  // instrument 1, no effect
        f.push_back(0);
      } else {
        for (int b = 0; b < 4; b++) f.push_back(0);
      }
    }
  }
  for (int i = 0; i < 32; i++) f.push_back(i < 16 ? 0x60 : 0xA0);
  return f;
}

void write_file(const fs::path &path, const std::vector<u8> &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class HostSound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The dummy output unless another driver is asked for: it runs its audio thread (and
    // so the hook) in real time without any sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() {
    stop_machine_sound();
    Mix_HaltMusic();
    while (Mix_QuerySpec(nullptr, nullptr, nullptr)) Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void SetUp() override {
    old_dir = fs::current_path();
    char name[] = "/tmp/vornali-sound-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    fs::current_path(dir);
  }

  void TearDown() override {
    stop_machine_sound();
    sound_output_level = 0;
    fs::current_path(old_dir);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // Sound started, then the output paused: the test calls the hook itself.
  static void start_with_output_held() {
    ASSERT_EQ(start_machine_sound(), 1);
    SDL_PauseAudio(1);
    SDL_LockAudio();  // a callback already running has finished once this returns
    SDL_UnlockAudio();
  }

  // The mixer's side: a whole block of one byte value, handed over.
  static void fill_block(u8 value) {
    std::memset(sound_fill_pos, value, sound_block_bytes);
    sound_fill_pos += sound_block_bytes;
  }

  static std::vector<u8> call_hook(int length, u8 background = 0x5A) {
    std::vector<u8> stream(static_cast<std::size_t>(length), background);
    machine_sound_hook(nullptr, stream.data(), length);
    return stream;
  }

  static bool all(const std::vector<u8> &v, std::size_t from, std::size_t to, u8 value) {
    for (std::size_t i = from; i < to; i++)
      if (v[i] != value) return false;
    return true;
  }

  fs::path old_dir;
  fs::path dir;
};

TEST_F(HostSound, ProbeOpensAndClosesTheDeviceWithTheOutputFormat) {
  // As at start-up, before the menu opens the mixer on the device.
  while (Mix_QuerySpec(nullptr, nullptr, nullptr)) Mix_CloseAudio();
  audio_present = 0;
  ASSERT_EQ(probe_audio_output(), 1);
  EXPECT_EQ(audio_present, 1);
  EXPECT_EQ(machine_audio_spec.freq, 44100);
  EXPECT_EQ(machine_audio_spec.format, AUDIO_S16LSB);
  EXPECT_EQ(machine_audio_spec.channels, 1);
  EXPECT_EQ(machine_audio_spec.samples, 512);
  EXPECT_EQ(machine_audio_spec.callback, machine_sound_hook);
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED) << "closed again";
}

TEST_F(HostSound, MenuClickAndLoopedMusicPlayWhenTheirFilesExist) {
  fs::create_directory(dir / "data");
  write_file(dir / "data" / "click.wav", click_wav());
  write_file(dir / "data" / "music.mod", tiny_mod());
  open_menu_audio();
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(format, AUDIO_S16LSB);
  EXPECT_EQ(channels, 1);
  ASSERT_NE(menu_click_chunk, nullptr);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_VolumeMusic(-1), 80);
  EXPECT_EQ(Mix_Playing(-1), 0);
  play_menu_click();
  EXPECT_EQ(Mix_Playing(-1), 1);
  Mix_HaltChannel(-1);
}

TEST_F(HostSound, MenuWithoutItsSoundFilesStaysSilent) {
  open_menu_audio();
  EXPECT_EQ(menu_click_chunk, nullptr);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  play_menu_click();
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(HostSound, HookCopiesNothingWhileTheHandoffIsClosed) {
  start_with_output_held();
  EXPECT_EQ(sound_handoff_closing.load(), -1);
  const std::vector<u8> stream = call_hook(1024);
  EXPECT_TRUE(all(stream, 0, 1024, 0x5A));
  EXPECT_EQ(hook_running.load(), 0);
  EXPECT_EQ(sound_play_block.load(), sound_blocks[0]);
}

// Play A, fill B: the first hand-over waits until the hook has copied A, then filling goes
// on in A while the hook copies B; each later hand-over waits for the block before it.
TEST_F(HostSound, HandOversAlternateTheBlocksAndWaitForTheHook) {
  start_with_output_held();
  std::memset(sound_blocks[0], 0xA0, sound_block_bytes);
  ASSERT_EQ(sound_fill_block.load(), sound_blocks[1]);
  ASSERT_EQ(sound_fill_pos, sound_blocks[1]);

  std::atomic<bool> passed{false};
  fill_block(0xB1);
  std::thread producer([&] {
    pass_full_sound_block();
    passed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_FALSE(passed) << "waits while block A has not been taken";
  std::vector<u8> out = call_hook(1024);
  producer.join();
  EXPECT_TRUE(all(out, 0, 1024, 0xA0));
  EXPECT_EQ(sound_fill_block.load(), sound_blocks[0]);
  EXPECT_EQ(sound_fill_pos, sound_blocks[0]);
  EXPECT_EQ(sound_play_block.load(), sound_blocks[1]);
  EXPECT_EQ(sound_handoff_closing.load(), 0);

  passed = false;
  fill_block(0xA2);
  std::thread second([&] {
    pass_full_sound_block();
    passed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_FALSE(passed) << "waits while block B has not been taken";
  out = call_hook(1024);
  second.join();
  EXPECT_TRUE(all(out, 0, 1024, 0xB1));
  EXPECT_EQ(sound_fill_block.load(), sound_blocks[1]);

  out = call_hook(1024);
  EXPECT_TRUE(all(out, 0, 1024, 0xA2));
  EXPECT_EQ(sound_handoff_stalled, 0);
}

// A hook that finds no block waits for one; the block handed over then is the one it plays.
TEST_F(HostSound, WaitingHookGetsTheNextBlockHandedOver) {
  start_with_output_held();
  fill_block(0x11);
  std::thread first([] { pass_full_sound_block(); });
  call_hook(1024);  // block A, the one before
  first.join();
  call_hook(1024);  // block B, 0x11: now no block waits
  ASSERT_EQ(sound_play_block.load(), sound_fill_block.load());

  std::vector<u8> out;
  std::atomic<bool> copied{false};
  std::thread hook([&] {
    out = call_hook(1024);
    copied = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(copied);
  fill_block(0x22);
  pass_full_sound_block();
  hook.join();
  EXPECT_TRUE(all(out, 0, 1024, 0x22));
}

TEST_F(HostSound, HookCopiesAtMostOneBlockAndSilenceAfterIt) {
  start_with_output_held();
  sound_handoff_closing = 0;
  std::memset(sound_blocks[0], 0x77, sizeof sound_blocks[0]);
  const std::vector<u8> out = call_hook(4096);
  EXPECT_TRUE(all(out, 0, 1024, 0x77));
  EXPECT_TRUE(all(out, 1024, 4096, 0x00));
  EXPECT_EQ(sound_play_block.load(), sound_fill_block.load());
}

// With the output paused nobody takes blocks: the first hand-over gives up after the
// limit, the following ones do not wait, and the first block the hook takes again ends it.
TEST_F(HostSound, StoppedOutputNeverHoldsTheMainThread) {
  start_with_output_held();
  fill_block(0x31);
  const Uint32 start = SDL_GetTicks();
  pass_full_sound_block();
  EXPECT_GE(SDL_GetTicks() - start, sound_handoff_wait_limit_ms - 10);
  EXPECT_EQ(sound_handoff_stalled, 1);
  EXPECT_EQ(sound_fill_block.load(), sound_blocks[1]) << "the untaken block A is kept, B is refilled";
  for (int i = 0; i < 3; i++) {
    fill_block(0x32);
    pass_full_sound_block();
    EXPECT_EQ(sound_handoff_stalled, 1);
  }
  call_hook(1024);  // the output takes block A again
  fill_block(0x33);
  pass_full_sound_block();
  EXPECT_EQ(sound_handoff_stalled, 0);
  EXPECT_EQ(sound_fill_block.load(), sound_blocks[0]);
  EXPECT_TRUE(all(call_hook(1024), 0, 1024, 0x33));
}

TEST_F(HostSound, StopWhenNeverStartedDoesNothing) {
  ASSERT_EQ(machine_sound_live, 0);
  open_menu_audio();
  SDL_PauseAudio(0);
  ASSERT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
  stop_machine_sound();
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
  EXPECT_EQ(machine_sound_live, 0);
}

TEST_F(HostSound, StopPausesTheOutputAndFreesAWaitingHook) {
  start_with_output_held();
  sound_handoff_closing = 0;
  sound_play_block.store(sound_fill_block.load());  // no block waiting
  std::vector<u8> out;
  std::thread hook([&] { out = call_hook(1024); });
  while (!hook_running.load()) std::this_thread::yield();
  stop_machine_sound();
  hook.join();
  EXPECT_TRUE(all(out, 0, 1024, 0x5A)) << "freed without copying";
  EXPECT_EQ(sound_handoff_closing.load(), -1);
  EXPECT_EQ(machine_sound_live, 0);
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
}

TEST_F(HostSound, MenuRoutingClosesTheHandoffAndRestoresTheMusicVolume) {
  start_with_output_held();
  sound_handoff_closing = 0;
  Mix_VolumeMusic(10);
  route_menu_music_to_mixer();
  EXPECT_EQ(sound_handoff_closing.load(), -1);
  EXPECT_EQ(Mix_VolumeMusic(-1), 80);
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
  SDL_PauseAudio(1);
  SDL_LockAudio();
  SDL_UnlockAudio();
  EXPECT_TRUE(all(call_hook(1024), 0, 1024, 0x5A));
  route_machine_sound_to_mixer();
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
}

TEST_F(HostSound, RetuneTakesThePeriodFromTheSpeedAndRestartsTheBlocks) {
  const struct {
    int speed;
    u32 period;
  } cases[] = {{-1, 32152}, {0, 41113}, {1, 41113}, {2, 35578}, {3, 35578}, {4, 32152}, {5, 32152}, {6, 32152}};
  const int saved = cpu_speed;
  for (const auto &c : cases) {
    cpu_speed = c.speed;
    sound_fill_block.store(sound_blocks[0]);
    sound_fill_pos = sound_blocks[0] + 100;
    retune_sound_for_throttle();
    EXPECT_EQ(output_sample_period, c.period) << c.speed;
    EXPECT_EQ(sound_play_block.load(), sound_blocks[0]);
    EXPECT_EQ(sound_fill_block.load(), sound_blocks[1]);
    EXPECT_EQ(sound_fill_pos, sound_blocks[1]);
  }
  cpu_speed = saved;
}

// Sound switched off by the setting disarms slot 2 and stops the output; switched on again
// it restarts the output, and the first sample comes one output period later.
TEST_F(HostSound, SoundSettingSwitchesTheOutputAndSlotTwo) {
  for (unsigned n = 0; n < audio_channel_count; n++) audio_state[n] = audio_idle;
  audio_present = 1;
  ASSERT_EQ(start_machine_sound(), 1);
  sound_output_level = 2;
  event_slots[slot_audio].armed = 1;
  event_slots[slot_audio].due_time = machine_time + 1000;
  live_sound_mode = 0;
  audio_apply_sound_setting();
  EXPECT_EQ(sound_output_level, 0);
  EXPECT_EQ(machine_sound_live, 0);
  EXPECT_EQ(event_slots[slot_audio].armed, 0u);

  live_sound_mode = 2;
  audio_apply_sound_setting();
  EXPECT_EQ(sound_output_level, 2);
  EXPECT_EQ(machine_sound_live, 1);
  EXPECT_EQ(last_mix_time, machine_time - 1);
  EXPECT_EQ(output_countdown, output_sample_period);
  SDL_PauseAudio(1);
  const u8 *pos = sound_fill_pos;
  machine_time += output_sample_period - 2;
  audio_mix_to_now();
  EXPECT_EQ(sound_fill_pos, pos);
  machine_time += 1;
  audio_mix_to_now();
  EXPECT_EQ(sound_fill_pos, pos + 2);
  live_sound_mode = 2;
}

// With the dummy driver's output running, the hook takes every block as it comes: the
// producer waits for it block by block and never finds the output stalled.
TEST_F(HostSound, RunningOutputTakesEveryBlock) {
  ASSERT_EQ(start_machine_sound(), 1);
  ASSERT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
  for (int i = 0; i < 30; i++) {
    fill_block(static_cast<u8>(i));
    pass_full_sound_block();
    ASSERT_EQ(sound_handoff_stalled, 0) << "block " << i;
  }
  EXPECT_EQ(sound_handoff_closing.load(), 0);
}

}  // namespace
