// The four audio channels: register conversions, the DMA state machine with its word order
// and interrupt times, the processor-fed path, attach modulation, and reset.
#include <algorithm>
#include <vector>

#include "audio_fixture.h"

namespace {

constexpr u32 line = 227 * 512;
constexpr u32 floor_units = line / 2;

struct register_case {
  u32 value;
  u32 expected;
};

TEST_F(AudioTest, VolumeRegisterTakesBitSixAsFullVolume) {
  const register_case cases[] = {
      {64, 63}, {0x7F, 63}, {0x3F, 63}, {0x23, 35}, {0, 0}, {0x80, 0}, {0xFFC5, 63}, {0x0105, 5},
  };
  for (const register_case &c : cases) {
    for (unsigned n = 0; n < 4; n++) {
      reg_write(0x0A8 + 16 * n, c.value);
      EXPECT_EQ(audio_volume[n], c.expected) << "channel " << n << " value " << std::hex << c.value;
    }
  }
}

TEST_F(AudioTest, PeriodRegisterInMachineUnitsWithHalfLineFloor) {
  const register_case cases[] = {
      {0, audio_no_period}, {100, floor_units}, {113, floor_units}, {114, 114 * 512},
      {428, 219136},        {0xFFFF, 0xFFFFu << 9},
  };
  for (const register_case &c : cases) {
    reg_write(0x0B6, c.value);
    EXPECT_EQ(audio_voices[1].period, c.expected) << c.value;
  }
}

TEST_F(AudioTest, LocationAndLengthRegisters) {
  reg_write(0x0C0, 0x0012);
  reg_write(0x0C2, 0x3457);  // bit 0 is dropped
  reg_write(0x0C4, 0x0321);
  EXPECT_EQ(audio_voices[2].start, 0x00123456u);
  EXPECT_EQ(audio_voices[2].length, 0x0321);
  reg_write(0x0C0, 0x0007);  // the low half stays
  EXPECT_EQ(audio_voices[2].start, 0x00073456u);
}

// A sample of `length` words whose bytes are 1, 2, 3, ... in playing order, followed by a
// word that must never be played.
void put_numbered_sample(u32 address, u32 length) {
  for (u32 k = 0; k < length; k++) host_word(chip_ram, address + 2 * k) = static_cast<u16>(((2 * k + 1) << 8) | (2 * k + 2));
  host_word(chip_ram, address + 2 * length) = 0x7071;
}

class AudioDmaLength : public AudioTest, public ::testing::WithParamInterface<u32> {};

// DMA on mid-line: the start interrupt comes at the next line end L1, the first word's high
// byte plays from L1 + one line, one byte per period, and the interrupt comes again each
// time the sample's last word begins to play.
TEST_P(AudioDmaLength, WordOrderAndInterruptTimes) {
  const u32 length = GetParam();
  const u32 period = 300 * 512;
  put_numbered_sample(0x2000, length);
  set_channel(0, 0x2000, static_cast<u16>(length), 300, 1);
  advance_to_hpos(50);
  reg_write(0x096, 0x8201);
  const u32 l1 = event_slots[slot_line_end].due_time;
  const u32 l2 = l1 + line;
  EXPECT_EQ(audio_state[0], audio_dma_starting);

  const u32 words_played = 3 * length + 2;
  // Up to the middle of the last word's low byte, away from every change.
  const u32 end = l2 + (2 * words_played - 1) * period + period / 2;
  std::vector<u32> interrupts;
  while (machine_time < end) {
    step_to_next_event(1 << 16);
    if (INTREQ & int_aud0) {
      interrupts.push_back(machine_time);
      write_intreq(int_aud0);
    }
  }
  audio_mix_to_now();  // the samples since the last change

  std::vector<u32> expected = {l1};
  for (u32 j = 1; j < words_played; j++)
    if (j % length == length - 1) expected.push_back(l2 + 2 * j * period);
  EXPECT_EQ(interrupts, expected);

  std::vector<s32> bytes = runs(all_samples());
  std::vector<s32> want = {0};
  for (u32 j = 0; j < words_played; j++) {
    want.push_back(static_cast<s32>(2 * (j % length) + 1));
    want.push_back(static_cast<s32>(2 * (j % length) + 2));
  }
  ASSERT_GE(bytes.size(), want.size());
  bytes.resize(want.size());
  EXPECT_EQ(bytes, want) << "the word after the sample (0x70, 0x71) is never played";
}

INSTANTIATE_TEST_SUITE_P(Lengths, AudioDmaLength, ::testing::Values(1u, 2u, 3u, 4u));

TEST_F(AudioTest, FirstWordPlaysOneLineAfterTheStartInterrupt) {
  host_word(chip_ram, 0x3000) = 0x9C40;
  set_channel(3, 0x3000, 1, 428, 63);
  reg_write(0x096, 0x8208);
  next_line();
  EXPECT_TRUE(INTREQ & (int_aud0 << 3)) << "start interrupt at the line end";
  EXPECT_EQ(audio_state[3], audio_first_word);
  EXPECT_EQ(audio_output[3], 0);
  advance(line - 1);
  EXPECT_EQ(audio_output[3], 0);
  advance(1);
  EXPECT_EQ(audio_state[3], audio_high_byte);
  EXPECT_EQ(audio_output[3], -100);  // 0x9C
  advance(219136);
  EXPECT_EQ(audio_output[3], 0x40);
}

TEST_F(AudioTest, DmaOffBeforeTheFirstLineEndReturnsToIdleAndSilence) {
  set_channel(1, 0x2000, 4, 300, 40);
  advance_to_hpos(100);
  reg_write(0x096, 0x8202);
  EXPECT_EQ(audio_state[1], audio_dma_starting);
  reg_write(0x096, 0x0002);
  EXPECT_EQ(audio_state[1], audio_idle);
  EXPECT_EQ(audio_output[1], 0);
  EXPECT_EQ(event_slots[slot_audio].armed, 0u);
  next_line();
  next_line();
  EXPECT_FALSE(INTREQ & (int_aud0 << 1));
}

TEST_F(AudioTest, DmaSwitchNeedsTheMasterBit) {
  set_channel(2, 0x2000, 4, 300, 40);
  reg_write(0x096, 0x8004);
  EXPECT_EQ(audio_state[2], audio_idle);
  EXPECT_EQ(audio_voices[2].dma_on, 0);
  reg_write(0x096, 0x8200);
  EXPECT_EQ(audio_state[2], audio_dma_starting);
  EXPECT_EQ(audio_voices[2].dma_on, 1);
}

TEST_F(AudioTest, DataWriteToAnIdleChannelWithItsInterruptPendingOnlyStoresTheWord) {
  write_intreq(0x8000 | int_aud0);
  reg_write(0x0A6, 300);
  reg_write(0x0AA, 0x1234);
  EXPECT_EQ(audio_state[0], audio_idle);
  EXPECT_EQ(audio_voices[0].playing_word, 0x1234);
  EXPECT_EQ(event_slots[slot_audio].armed, 0u);
}

TEST_F(AudioTest, DataWriteStartsAnIdleChannelWithItsHighByteAndAnInterrupt) {
  reg_write(0x0A6, 300);
  reg_write(0x0AA, 0x80FF);
  EXPECT_EQ(audio_state[0], audio_high_byte);
  EXPECT_EQ(audio_output[0], -128);
  EXPECT_TRUE(INTREQ & int_aud0);
  EXPECT_EQ(event_slots[slot_audio].armed, 1u);
  EXPECT_EQ(event_slots[slot_audio].due_time, machine_time + 300 * 512);
  EXPECT_EQ(next_due_time, std::min(event_slots[slot_audio].due_time, event_slots[slot_line_end].due_time));
}

// Fed by the processor: every written word plays whole, high byte first; the interrupt
// comes at every word change; unanswered, the channel stops at the next word change.
TEST_F(AudioTest, ProcessorFedChannelPlaysEveryByteAndStopsWhenUnanswered) {
  const u16 words[] = {0x0102, 0x0304, 0x0506, 0x0708};
  reg_write(0x0B6, 300);
  reg_write(0x0B8, 1);
  advance(100000);
  reg_write(0x0BA, words[0]);
  unsigned written = 1;
  u32 interrupts = 0;
  bool left_pending = false;
  for (int i = 0; i < 200; i++) {
    if ((INTREQ & (int_aud0 << 1)) && !left_pending) {
      interrupts++;
      if (written < 4) {
        write_intreq(int_aud0 << 1);  // the interrupt answered with the next word
        reg_write(0x0BA, words[written++]);
      } else {
        left_pending = true;
      }
    }
    if (audio_state[1] == audio_idle) break;
    step_to_next_event(1 << 16);
  }
  EXPECT_EQ(audio_state[1], audio_idle);
  EXPECT_EQ(audio_output[1], 0);
  EXPECT_EQ(interrupts, 4u) << "one per word started";
  advance(line);
  const std::vector<s32> want = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0};
  EXPECT_EQ(runs(all_samples()), want);
}

TEST_F(AudioTest, WaitingChannelResumesOneColourClockAfterAPeriodWrite) {
  reg_write(0x0A6, 0);  // no period
  reg_write(0x0AA, 0x1122);
  EXPECT_EQ(audio_state[0], audio_high_byte);
  EXPECT_EQ(audio_countdown[0], audio_no_period);
  EXPECT_EQ(event_slots[slot_audio].armed, 0u) << "no period: nothing to wait for";
  advance(3 * line);
  EXPECT_EQ(audio_state[0], audio_high_byte);
  reg_write(0x0A6, 200);
  EXPECT_EQ(audio_countdown[0], 512u);
  EXPECT_EQ(event_slots[slot_audio].due_time, machine_time + 512);
  advance(511);
  EXPECT_EQ(audio_state[0], audio_high_byte);
  advance(1);
  EXPECT_EQ(audio_state[0], audio_low_byte);
  EXPECT_EQ(audio_output[0], 0x22);
}

// ATPER0: channel 0's words become channel 1's period (shifted by 9, at least half a line,
// 0 no period), in order; channel 0 itself is not heard.
TEST_F(AudioTest, AttachPeriodFeedsTheNextChannelsPeriod) {
  const u16 words[] = {200, 50, 0, 0x03E8};
  for (unsigned k = 0; k < 4; k++) host_word(chip_ram, 0x2000 + 2 * k) = words[k];
  set_channel(0, 0x2000, 4, 400, 63);
  reg_write(0x09E, 0x8010);
  EXPECT_EQ(audio_mod_mask[0], 0u);
  EXPECT_EQ(audio_mod_mask[1], 0xFFFFFFFFu);
  reg_write(0x096, 0x8201);
  std::vector<u32> periods = {audio_voices[1].period};
  s32 loudest = 0;
  for (int i = 0; i < 400; i++) {
    step_to_next_event(1 << 16);
    loudest = std::max(loudest, std::abs(audio_output[0]));
    if (audio_voices[1].period != periods.back()) periods.push_back(audio_voices[1].period);
  }
  const std::vector<u32> want = {audio_no_period, 200 << 9, floor_units, audio_no_period, 1000 << 9,
                                 200 << 9,        floor_units};
  ASSERT_GE(periods.size(), want.size());
  periods.resize(want.size());
  EXPECT_EQ(periods, want);
  EXPECT_GT(loudest, 0) << "channel 0 played its words";
  for (s16 s : all_samples()) ASSERT_EQ(s, 0) << "a modulating channel is muted";
}

// ATVOL0: channel 0's words become channel 1's volume by the volume register's rule, so a
// modulated channel is never louder than 63 and the mixed sum stays in 16 bits.
TEST_F(AudioTest, AttachVolumeTakesWordsByTheVolumeRule) {
  const u16 words[] = {0x0040, 0x0023, 0x7FFF, 0x0100, 0x0011};
  for (unsigned k = 0; k < 5; k++) host_word(chip_ram, 0x2000 + 2 * k) = words[k];
  host_word(chip_ram, 0x2100) = 0x7F7F;
  set_channel(0, 0x2000, 5, 250, 63);
  set_channel(1, 0x2100, 1, 200, 5);
  reg_write(0x09E, 0x8001);
  reg_write(0x096, 0x8203);
  std::vector<u32> volumes = {audio_volume[1]};
  for (int i = 0; i < 600; i++) {
    step_to_next_event(1 << 16);
    if (audio_volume[1] != volumes.back()) volumes.push_back(audio_volume[1]);
  }
  const std::vector<u32> want = {5, 35, 63, 0, 17, 63, 35};
  ASSERT_GE(volumes.size(), want.size());
  volumes.resize(want.size());
  EXPECT_EQ(volumes, want);
  for (s16 s : all_samples()) {
    ASSERT_EQ(s % 127, 0);
    ASSERT_LE(s / 127, 63);
    ASSERT_GE(s, 0);
  }
}

TEST_F(AudioTest, ResetClearsTheRecordsAndKeepsTheStates) {
  set_channel(2, 0x4000, 8, 300, 30);
  reg_write(0x096, 0x8204);
  next_line();
  next_line();
  ASSERT_EQ(audio_state[2], audio_high_byte);
  audio_reset();
  EXPECT_EQ(audio_state[2], audio_high_byte);
  EXPECT_EQ(audio_volume[2], 30u);
  EXPECT_EQ(audio_voices[2].period, audio_no_period);
  EXPECT_EQ(audio_voices[2].start, 0u);
  EXPECT_EQ(audio_voices[2].length, 0);
  EXPECT_EQ(audio_voices[2].dma_on, 0);
  EXPECT_EQ(output_countdown, output_sample_period);
  EXPECT_EQ(last_mix_time, 0u);
}

TEST_F(AudioTest, UnusedStatesReturnToIdle) {
  for (u32 s : {4u, 6u, 7u}) {
    audio_state[1] = s;
    audio_state_handlers[1][s]();
    EXPECT_EQ(audio_state[1], audio_idle) << s;
  }
}

TEST_F(AudioTest, SoundOffKeepsTheChannelsStill) {
  set_channel(0, 0x2000, 4, 300, 40);
  sound_output_level = 0;
  reg_write(0x096, 0x8201);  // DMA bits reach the channels only with sound on
  EXPECT_EQ(audio_state[0], audio_idle);
  reg_write(0x0AA, 0x4000);  // a data write still starts an idle channel
  EXPECT_EQ(audio_state[0], audio_high_byte);
  const u32 countdown = audio_countdown[0];
  for (int i = 0; i < 5; i++) next_line();
  EXPECT_EQ(audio_state[0], audio_high_byte);
  EXPECT_EQ(audio_countdown[0], countdown);
  EXPECT_TRUE(all_samples().empty());
}

}  // namespace
