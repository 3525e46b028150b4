// The output mixer: sample values at the extremes, muting, timing of samples against
// channel changes, the block hand-off, and samples per frame under every throttle.
#include <vector>

#include "audio_fixture.h"
#include "chipset/seams.h"

namespace {

// Mixes exactly up to the next output sample and answers it (0 for a sample that filled its
// block: it went with the block handed to the host).
s16 mix_one_sample() {
  last_mix_time = machine_time;
  output_countdown = 10;
  machine_time += 10;
  audio_mix_to_now();
  if (sound_fill_pos - sound_fill_block.load() < 2) return 0;
  const u8 *p = sound_fill_pos - 2;
  return static_cast<s16>(static_cast<u16>(p[0] | (p[1] << 8)));
}

struct extreme_case {
  s32 output[4];
  u32 volume[4];
  u32 mask[4];
  s16 expected;
};

TEST_F(AudioTest, SampleIsTheSumOfOutputTimesVolumeOverTheHeardChannels) {
  const u32 on = 0xFFFFFFFFu;
  const extreme_case cases[] = {
      {{-128, -128, -128, -128}, {63, 63, 63, 63}, {on, on, on, on}, -32256},
      {{127, 127, 127, 127}, {63, 63, 63, 63}, {on, on, on, on}, 32004},
      {{127, 127, 127, 127}, {63, 63, 63, 63}, {on, 0, on, 0}, 16002},
      {{0, 0, 0, 0}, {63, 63, 63, 63}, {on, on, on, on}, 0},
      {{-1, 2, -3, 4}, {10, 20, 30, 40}, {on, on, on, on}, -10 + 40 - 90 + 160},
      {{100, 100, 100, 100}, {63, 63, 63, 63}, {0, 0, 0, 0}, 0},
  };
  for (const extreme_case &c : cases) {
    for (unsigned n = 0; n < 4; n++) {
      audio_output[n] = c.output[n];
      audio_volume[n] = c.volume[n];
      audio_mod_mask[n] = c.mask[n];
    }
    EXPECT_EQ(mix_one_sample(), c.expected);
  }
}

TEST_F(AudioTest, MixingAtTheLastMixTimeDoesNothing) {
  audio_output[0] = 50;
  audio_volume[0] = 10;
  audio_mod_mask[0] = 0xFFFFFFFFu;
  last_mix_time = machine_time;
  output_countdown = 1;
  const u8 *pos = sound_fill_pos;
  audio_mix_to_now();
  EXPECT_EQ(sound_fill_pos, pos);
  EXPECT_EQ(output_countdown, 1u);
  EXPECT_EQ(last_mix_time, machine_time);
}

TEST_F(AudioTest, SampleDueWithAChannelChangeIsTakenBeforeTheChange) {
  audio_state[0] = audio_high_byte;
  audio_voices[0].playing_word = 0x0A14;
  audio_voices[0].period = 1000;
  audio_output[0] = 10;
  audio_volume[0] = 1;
  audio_mod_mask[0] = 0xFFFFFFFFu;
  audio_countdown[0] = 10;
  EXPECT_EQ(mix_one_sample(), 10);
  EXPECT_EQ(audio_output[0], 20) << "the low byte plays from now on";
  EXPECT_EQ(audio_state[0], audio_low_byte);
  EXPECT_EQ(audio_countdown[0], 1000u);
}

// The countdowns count from the present after every call, so the remainder of a call is
// never lost and slot 2 is armed at the exact moment of the next change.
TEST_F(AudioTest, CountdownsCountFromThePresentAfterMixing) {
  audio_state[1] = audio_low_byte;
  audio_voices[1].period = 70000;
  audio_countdown[1] = 5000;
  last_mix_time = machine_time;
  output_countdown = 40000;
  machine_time += 3000;
  audio_mix_to_now();
  EXPECT_EQ(audio_countdown[1], 2000u);
  EXPECT_EQ(output_countdown, 37000u);
  EXPECT_EQ(last_mix_time, machine_time);
  audio_rearm_slot();
  EXPECT_EQ(event_slots[slot_audio].armed, 1u);
  EXPECT_EQ(event_slots[slot_audio].due_time, machine_time + 2000);
}

TEST_F(AudioTest, RearmIgnoresIdleChannelsAndChannelsWithoutPeriod) {
  audio_countdown[0] = 5;
  audio_state[2] = audio_high_byte;
  audio_countdown[2] = audio_no_period;
  audio_rearm_slot();
  EXPECT_EQ(event_slots[slot_audio].armed, 0u);
  audio_state[3] = audio_low_byte;
  audio_countdown[3] = 777;
  audio_rearm_slot();
  EXPECT_EQ(event_slots[slot_audio].armed, 1u);
  EXPECT_EQ(event_slots[slot_audio].due_time, machine_time + 777);
  EXPECT_EQ(event_slots[slot_audio].base_time, machine_time);
}

u32 bytes_at_hand_off;
const u8 *block_at_hand_off;
void note_hand_off(const u8 *block, u32 bytes) {
  bytes_at_hand_off = static_cast<u32>(sound_fill_pos - block);
  block_at_hand_off = block;
  EXPECT_EQ(bytes, 1024u);
}

TEST_F(AudioTest, The512thSampleHandsTheBlockOverBeforeThe513th) {
  sound_block_hook = note_hand_off;
  block_at_hand_off = nullptr;
  const u8 *first = sound_fill_block.load();
  for (int i = 0; i < 511; i++) mix_one_sample();
  EXPECT_EQ(block_at_hand_off, nullptr);
  EXPECT_EQ(sound_fill_pos - first, 1022);
  mix_one_sample();
  EXPECT_EQ(block_at_hand_off, first);
  EXPECT_EQ(bytes_at_hand_off, 1024u);
  EXPECT_EQ(sound_fill_pos, sound_fill_block.load()) << "the next sample starts a block";
  mix_one_sample();
  EXPECT_EQ(sound_fill_pos - sound_fill_block.load(), 2);
}

TEST_F(AudioTest, SoundOffMeansNoMixingAtTheLineEnd) {
  sound_output_level = 0;
  audio_output[0] = 50;
  audio_volume[0] = 10;
  const u8 *pos = sound_fill_pos;
  for (int i = 0; i < 10; i++) next_line();
  EXPECT_EQ(sound_fill_pos, pos);
}

struct throttle_case {
  int speed;
  u32 lines_per_frame;  // lines a frame visits under the speed's line table
  u32 period;
};

// Every line lasts 116,224 units whichever lines the table skips, so a frame lasts
// lines x 116,224 units; the output period is chosen per speed so that a frame gives
// about 882 samples (44,100 a second at 50 frames) at every throttle setting, and more
// in turbo.
TEST_F(AudioTest, SamplesPerFrameForEachThrottle) {
  const throttle_case cases[] = {
      {0, 312, 41113}, {1, 312, 41113}, {2, 270, 35578}, {3, 270, 35578},
      {4, 244, 32152}, {5, 244, 32152}, {6, 270, 32152},
  };
  for (const throttle_case &c : cases) {
    cpu_speed = c.speed;
    apply_cpu_speed();
    retune_sound_for_throttle();
    EXPECT_EQ(output_sample_period, c.period) << c.speed;
    // To the start of a frame.
    u32 frame = frame_end_count;
    while (frame_end_count == frame) next_line();
    const u32 start_samples = static_cast<u32>(all_samples().size());
    const u32 frames = 5;
    u32 lines = 0;
    frame = frame_end_count;
    while (frame_end_count - frame < frames) {
      next_line();
      lines++;
    }
    const u32 produced = static_cast<u32>(all_samples().size()) - start_samples;
    EXPECT_EQ(lines, c.lines_per_frame * frames) << c.speed;
    const double expected = static_cast<double>(c.lines_per_frame) * frames * 116224.0 / c.period;
    EXPECT_NEAR(produced, expected, 1.0) << "speed " << c.speed;
    if (c.speed < 6) {
      EXPECT_NEAR(produced / static_cast<double>(frames), 882.0, 1.0) << c.speed;
    }
  }
  cpu_speed = 0;
  apply_cpu_speed();
}

}  // namespace
