// The chips with sound on and the four channels silent and idle, whatever an earlier test
// left in them; every output sample the mixer hands over is collected.
#pragma once
#include <vector>

#include "chipset/audio.h"
#include "chipset/seams.h"
#include "chipset_fixture.h"
#include "host/host_sound.h"

// Channel states, countdowns, outputs, volumes and masks survive machine resets by design,
// so a test that wants idle channels puts them there itself.
inline void clear_audio_channels() {
  for (unsigned n = 0; n < audio_channel_count; n++) {
    audio_voices[n] = audio_voice{};
    audio_voices[n].period = audio_no_period;
    audio_state[n] = audio_idle;
    audio_countdown[n] = 0;
    audio_output[n] = 0;
    audio_volume[n] = 0;
    audio_mod_mask[n] = 0;
  }
  ADKCON = 0;
}

class AudioTest : public ChipsetTest {
 protected:
  static std::vector<s16> &samples() {
    static std::vector<s16> collected;
    return collected;
  }
  static void collect(const u8 *block, u32 bytes) {
    for (u32 i = 0; i + 1 < bytes; i += 2)
      samples().push_back(static_cast<s16>(static_cast<u16>(block[i] | (block[i + 1] << 8))));
  }

  void SetUp() override {
    ChipsetTest::SetUp();
    clear_audio_channels();
    sound_output_level = 2;
    cpu_speed = 0;
    apply_cpu_speed();
    retune_sound_for_throttle();  // 41113 units a sample, blocks restarted
    reg_write(0x09E, 0x00FF);     // ADKCON: no modulation, every channel heard
    output_countdown = output_sample_period;
    last_mix_time = machine_time;
    samples().clear();
    sound_block_hook = collect;
  }

  void TearDown() override {
    sound_block_hook = nullptr;
    clear_audio_channels();
    sound_output_level = 0;
    ChipsetTest::TearDown();
  }

  // Samples written so far, the part of the block still being filled included.
  static std::vector<s16> all_samples() {
    std::vector<s16> out = samples();
    const u8 *block = sound_fill_block.load();
    for (const u8 *p = block; p < sound_fill_pos; p += 2)
      out.push_back(static_cast<s16>(static_cast<u16>(p[0] | (p[1] << 8))));
    return out;
  }

  // Advances to the nearest due event (or by at most limit units), so every change of a
  // channel is seen at its own moment.
  static void step_to_next_event(u32 limit) {
    u32 distance = next_due_time - machine_time;
    if (distance == 0 || distance > limit) distance = limit;
    advance(distance);
  }

  // Runs of equal values collapsed into one.
  static std::vector<s32> runs(const std::vector<s16> &v) {
    std::vector<s32> out;
    for (s16 x : v)
      if (out.empty() || out.back() != x) out.push_back(x);
    return out;
  }

  static void set_channel(unsigned n, u32 address, u16 length, u16 period, u16 volume) {
    const u32 base = 0x0A0 + 16 * n;
    reg_write(base + 0, address >> 16);
    reg_write(base + 2, address & 0xFFFF);
    reg_write(base + 4, length);
    reg_write(base + 6, period);
    reg_write(base + 8, volume);
  }
};
