// An assembled program plays a square wave on channel 0 and a short sample on channel 1
// through the real start-up and run loop; the machine's sound is captured into a WAV file
// and checked: the tone's frequency from its zero crossings, its level, the sample's bytes
// mixed over it, and the interrupts the program counted.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "chipset/audio_capture.h"
#include "chipset/seams.h"
#include "support/machine_harness.h"

namespace {

u32 le32(const std::vector<u8> &f, std::size_t at) {
  return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<u32>(f[at + 3]) << 24);
}
u32 le16(const std::vector<u8> &f, std::size_t at) { return f[at] | (f[at + 1] << 8); }

struct temp_file {
  std::string path;
  temp_file() {
    char name[] = "/tmp/vornali-audio-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
      close(fd);
      path = name;
    }
  }
  ~temp_file() {
    if (!path.empty()) unlink(path.c_str());
  }
};

// Reads a capture back: the header must describe 44,100 Hz signed 16-bit mono PCM whose
// data size matches the file.
bool read_capture(const std::string &path, std::vector<s16> *samples) {
  std::ifstream in(path, std::ios::binary);
  std::vector<u8> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (f.size() < 44) {
    ADD_FAILURE() << "capture shorter than its header";
    return false;
  }
  EXPECT_EQ(std::memcmp(f.data(), "RIFF", 4), 0);
  EXPECT_EQ(le32(f, 4), f.size() - 8);
  EXPECT_EQ(std::memcmp(f.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(le32(f, 16), 16u);
  EXPECT_EQ(le16(f, 20), 1u);  // PCM
  EXPECT_EQ(le16(f, 22), 1u);  // mono
  EXPECT_EQ(le32(f, 24), 44100u);
  EXPECT_EQ(le32(f, 28), 88200u);
  EXPECT_EQ(le16(f, 32), 2u);
  EXPECT_EQ(le16(f, 34), 16u);
  EXPECT_EQ(std::memcmp(f.data() + 36, "data", 4), 0);
  const u32 data = le32(f, 40);
  EXPECT_EQ(data, f.size() - 44);
  samples->clear();
  for (std::size_t i = 44; i + 1 < f.size(); i += 2) samples->push_back(static_cast<s16>(le16(f, i)));
  return !::testing::Test::HasFailure();
}

TEST(AudioProgram, SquareWaveAndSampleThroughTheRunLoop) {
  clear_audio_channels();
  harness::machine_options options;
  options.cpu_speed = 0;
  options.sound_output_level = 2;
  ASSERT_TRUE(harness::load_machine(harness::asm_program("audio_tone"), options));
  retune_sound_for_throttle();
  ASSERT_EQ(output_sample_period, 41113u);

  temp_file wav;
  ASSERT_FALSE(wav.path.empty());
  ASSERT_EQ(audio_capture_start(wav.path.c_str()), 1);
  EXPECT_EQ(audio_capture_start(wav.path.c_str()), 0) << "one capture at a time";
  const u32 frames = 60;
  const harness::run_result r = harness::run_frames(frames);
  const s64 written = audio_capture_stop();
  EXPECT_EQ(sound_block_hook, nullptr);
  sound_output_level = 0;
  EXPECT_EQ(r.frames, frames);

  std::vector<s16> s;
  ASSERT_TRUE(read_capture(wav.path, &s));
  EXPECT_EQ(static_cast<s64>(s.size()), written);
  EXPECT_EQ(s.size() % 512, 0u) << "whole blocks";
  EXPECT_GE(s.size(), frames * 882 - 512);
  EXPECT_LE(s.size(), frames * 882 + 1);

  // Every sample is the tone (0 or +-100 x 32) plus the sample's byte k (0 to 8) x 63.
  std::vector<s32> tone(s.size()), bytes(s.size());
  for (std::size_t i = 0; i < s.size(); i++) {
    const s32 v = s[i];
    const s32 t = static_cast<s32>(std::lround(v / 3200.0)) * 3200;
    ASSERT_EQ((v - t) % 63, 0) << "sample " << i << " = " << v;
    tone[i] = t;
    bytes[i] = (v - t) / 63;
    ASSERT_GE(bytes[i], 0) << i;
    ASSERT_LE(bytes[i], 8) << i;
  }

  // The sample: silence, three whole passes and the first six bytes of the fourth (its
  // last word is silenced by the handler of the fifth interrupt), then silence.
  std::vector<s32> played;
  std::size_t last_sample_byte = 0;
  for (std::size_t i = 0; i < bytes.size(); i++) {
    if (bytes[i]) last_sample_byte = i;
    if (played.empty() || played.back() != bytes[i]) played.push_back(bytes[i]);
  }
  std::vector<s32> want = {0};
  for (int pass = 0; pass < 3; pass++)
    for (s32 k = 1; k <= 8; k++) want.push_back(k);
  for (s32 k = 1; k <= 6; k++) want.push_back(k);
  if (played.size() == want.size() + 2) want.push_back(7);  // a few samples of byte 7 heard
  want.push_back(0);
  EXPECT_EQ(played, want);
  EXPECT_EQ(harness::chip_long(0x104), 5u) << "AUD1 interrupts";

  // The tone alone from shortly after the sample stopped: exactly +-3200, half of the time
  // each, at 3,541,200 / (400 x 8) colour clocks a second.
  const std::size_t from = last_sample_byte + 100;
  ASSERT_LT(from + 20000, s.size());
  u32 crossings = 0, high = 0;
  for (std::size_t i = from; i < s.size(); i++) {
    ASSERT_EQ(std::abs(tone[i]), 3200) << "sample " << i;
    if (tone[i] > 0) high++;
    if (i > from && (tone[i] > 0) != (tone[i - 1] > 0)) crossings++;
  }
  const std::size_t n = s.size() - from;
  const double frequency = crossings / 2.0 / (static_cast<double>(n) / 44100.0);
  EXPECT_NEAR(frequency, 3541200.0 / 3200.0, 2.0);
  EXPECT_NEAR(static_cast<double>(high) / static_cast<double>(n), 0.5, 0.01);

  // AUD0 comes once per pass of 8 bytes x 400 colour clocks: 885.3 times in 40 frames.
  const u32 at10 = harness::chip_long(0x200 + 4 * 10);
  const u32 at50 = harness::chip_long(0x200 + 4 * 50);
  EXPECT_GE(at50 - at10, 885u);
  EXPECT_LE(at50 - at10, 886u);
  EXPECT_GE(harness::chip_long(0x108), frames - 1);
  clear_audio_channels();
}

TEST(AudioCapture, StopWithoutCaptureAndUnwritablePath) {
  EXPECT_EQ(audio_capture_stop(), -1);
  EXPECT_EQ(audio_capture_start("/nonexistent-dir/x.wav"), 0);
  EXPECT_EQ(sound_block_hook, nullptr);
  EXPECT_EQ(audio_capture_samples(), 0u);
}

}  // namespace
