// A four-channel tracker module ("M.K." form: 31 samples, 64-row patterns) and its writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int mod_rows = 64;
constexpr int mod_channels = 4;
constexpr int mod_sample_slots = 31;

struct mod_sample {
  std::string name;
  std::vector<std::int8_t> data;  // signed 8-bit; padded to an even length when written
  int volume = 64;                // 0 to 64
  std::size_t loop_start = 0;     // bytes; even
  std::size_t loop_length = 0;    // bytes; 0 for a sample played once
};

struct mod_note {
  int period = 0;  // 0: no new note
  int sample = 0;  // 1 to 31, 0: none
  int effect = 0;  // 0 to 15
  int param = 0;   // 0 to 255
};

struct mod_pattern {
  mod_note cells[mod_rows][mod_channels];
};

struct mod_module {
  std::string title;
  std::vector<mod_sample> samples;  // at most 31
  std::vector<mod_pattern> patterns;
  std::vector<int> order;  // pattern numbers, 1 to 128 entries
};

// The Amiga period of a note: 0 is C in the lowest octave (period 856), 12 an octave up.
int note_period(int note);
// The module's bytes; empty when it breaks a limit of the format.
std::vector<std::uint8_t> encode_mod(const mod_module &module);
