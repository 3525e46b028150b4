// The controller's line reader against a model that shifts the disk's bits in one by one,
// over thousands of lines of several kinds of track, while the things a program changes
// between lines (the sync word, WORDSYNC, DMA starts and stops, the drive becoming ready,
// DSKBYTR reads at any beam position) change at random. Everything the reader leaves behind
// must be what the model gives: the byte latch with its positions, the sync matches and
// their word synchronisation, the words captured for DMA, the index and sync flags of the
// line, the bit counter, the shift register and the head's place on the track.
#include <random>
#include <sstream>

#include "cpu/core.h"
#include "floppy_fixture.h"

namespace floppy_test {
namespace {

constexpr s32 line_clocks = 227;
constexpr u16 wordsync = 0x0400;

// The reader bit by bit: one bit of the track (0 while the drive is not ready) enters the
// shift register every bit time, and each bit is looked at for the index, a DMA word, a
// latched byte and a sync match before the bit counter moves on. Answers whether a flag
// was set.
bool walk_line(floppy_drive &d) {
  const s32 limit = line_clocks * 256;
  byte_values[0] = byte_values[last_byte_index];
  int j = 0;
  if (last_sync_index >= 0) {
    const s32 r = line_clocks - sync_positions[last_sync_index];
    if (r < 7) {
      sync_positions[0] = static_cast<s16>(r - 7);
      j = 1;
    }
  }
  last_sync_index = -1;
  int k = 1, w = 0;
  bool events = false;
  const bool synchronising = (ADKCON & wordsync) != 0;
  while (bit_clock < limit) {
    u32 b = 0;
    if (d.ready) b = (d.track_buffer[d.bit_position >> 4] >> (15 - (d.bit_position & 15))) & 1;
    shift_register = (shift_register << 1) | b;
    if (++d.bit_position >= d.track_bits) {
      d.bit_position = 0;
      disk_event_flags[bit_clock >> 8] |= 1;
      events = true;
    }
    if (bit_counter == 31 && word_sync_seen) {
      read_words[w] = shift_register >> 16;
      if (w < 48) w++;
    }
    if ((bit_counter == 15 || bit_counter == 23 || bit_counter == 31) && k <= 101) {
      byte_values[k] = static_cast<u16>(((shift_register >> 8) & 0xFF) | 0x8000);
      byte_positions[k] = static_cast<u8>(bit_clock >> 8);
      last_byte_index = k;
      k++;
    }
    if (((shift_register >> 8) & 0xFFFF) == DSKSYNC) {
      if (synchronising) {
        if (!(bit_counter == 23 && word_sync_seen)) bit_counter = 7;
        word_sync_seen = 1;
      }
      disk_event_flags[bit_clock >> 8] |= 2;
      events = true;
      if (j <= 100) {
        sync_positions[j] = static_cast<s16>(bit_clock >> 8);
        last_sync_index = j;
        j++;
      }
    }
    if (++bit_counter == 32) bit_counter = 16;
    bit_clock += d.bit_time;
  }
  byte_positions[k] = 0xFF;
  sync_positions[j] = 0xFF;
  read_words[w] = 0xFFFFFFFF;
  bit_clock -= limit;
  return events;
}

// Everything the reader reads and leaves behind.
struct reader_state {
  s32 bit_position, bit_clock, bit_counter, word_sync_seen, last_byte_index, last_sync_index;
  u32 shift_register;
  u16 byte_values[102];
  u8 byte_positions[104];
  s16 sync_positions[102];
  u32 read_words[51];
  u8 flags[228];

  static reader_state of(const floppy_drive &d) {
    reader_state s;
    s.bit_position = d.bit_position;
    s.bit_clock = ::bit_clock;
    s.bit_counter = ::bit_counter;
    s.word_sync_seen = ::word_sync_seen;
    s.last_byte_index = ::last_byte_index;
    s.last_sync_index = ::last_sync_index;
    s.shift_register = ::shift_register;
    std::memcpy(s.byte_values, ::byte_values, sizeof s.byte_values);
    std::memcpy(s.byte_positions, ::byte_positions, sizeof s.byte_positions);
    std::memcpy(s.sync_positions, ::sync_positions, sizeof s.sync_positions);
    std::memcpy(s.read_words, ::read_words, sizeof s.read_words);
    std::memcpy(s.flags, disk_event_flags, sizeof s.flags);
    return s;
  }
  void restore(floppy_drive &d) const {
    d.bit_position = bit_position;
    ::bit_clock = bit_clock;
    ::bit_counter = bit_counter;
    ::word_sync_seen = word_sync_seen;
    ::last_byte_index = last_byte_index;
    ::last_sync_index = last_sync_index;
    ::shift_register = shift_register;
    std::memcpy(::byte_values, byte_values, sizeof byte_values);
    std::memcpy(::byte_positions, byte_positions, sizeof byte_positions);
    std::memcpy(::sync_positions, sync_positions, sizeof sync_positions);
    std::memcpy(::read_words, read_words, sizeof read_words);
    std::memcpy(disk_event_flags, flags, sizeof flags);
  }
};

// The first difference between what the reader left (a) and what the model gives (b).
std::string difference(const reader_state &a, const reader_state &b) {
  std::ostringstream out;
  auto field = [&](const char *name, s64 x, s64 y) {
    if (out.tellp() == 0 && x != y) out << name << ": reader " << x << ", model " << y;
  };
  field("bit_position", a.bit_position, b.bit_position);
  field("bit_clock", a.bit_clock, b.bit_clock);
  field("bit_counter", a.bit_counter, b.bit_counter);
  field("word_sync_seen", a.word_sync_seen, b.word_sync_seen);
  field("last_byte_index", a.last_byte_index, b.last_byte_index);
  field("last_sync_index", a.last_sync_index, b.last_sync_index);
  field("shift_register", a.shift_register, b.shift_register);
  auto list = [&](const char *name, const auto &x, const auto &y) {
    for (std::size_t i = 0; i < std::size(x); i++) {
      if (out.tellp() != 0) return;
      if (x[i] != y[i]) out << name << "[" << i << "]: reader " << s64{x[i]} << ", model " << s64{y[i]};
    }
  };
  list("byte_values", a.byte_values, b.byte_values);
  list("byte_positions", a.byte_positions, b.byte_positions);
  list("sync_positions", a.sync_positions, b.sync_positions);
  list("read_words", a.read_words, b.read_words);
  list("disk_event_flags", a.flags, b.flags);
  return out.str();
}

// Raw MFM of random bits with sync words at random bit offsets.
bytes raw_track(u32 bits, std::mt19937 &random) {
  bytes data((bits + 7) / 8);
  for (u8 &b : data) b = static_cast<u8>(random());
  for (u32 n = 0; n < bits / 2000; n++) {
    const u32 at = random() % (bits - 32);
    for (u32 i = 0; i < 32; i++) {
      const u32 bit = (0x44894489u >> (31 - i)) & 1, pos = at + i;
      data[pos / 8] = static_cast<u8>((data[pos / 8] & ~(0x80 >> (pos % 8))) | (bit << (7 - pos % 8)));
    }
  }
  return data;
}

struct track_case {
  const char *name;
  int kind;      // 0 plain ADF, 1 raw track, 2 no disk (the blank track)
  u32 bits;      // raw track length
  s32 bit_time;  // 0: the track's own
};

class LineReader : public floppy_fixture, public ::testing::WithParamInterface<track_case> {
 protected:
  void SetUp() override {
    floppy_fixture::SetUp();
    for (event_slot &s : event_slots) s = event_slot{0, 0, 0, nullptr};
    event_slots[slot_disk].handler = disk_event;
    machine_time = 0;
    next_due_time = machine_time - 1;
    line_length = line_clocks;
    DMACON = 0;  // words are captured but not moved: the test compares them
    ADKCON = 0;
    INTENA = 0;
    live_context.pc = 0x1000;  // no fast read
  }
};

TEST_P(LineReader, LeavesWhatTheBitByBitModelGives) {
  const track_case &c = GetParam();
  std::mt19937 random(0x5EED0000u + c.bits);
  if (c.kind == 0) {
    write_file(path("df0.adf"), adf_bytes(adf_size, 0x11));
    ASSERT_EQ(floppy_load_image(0, path("df0.adf").c_str()), 1);
  } else if (c.kind == 1) {
    const bytes data = raw_track(c.bits, random);
    write_file(path("df0.adf"), zem1_image({{1, static_cast<u32>(data.size()), c.bits, data}}));
    ASSERT_EQ(floppy_load_image(0, path("df0.adf").c_str()), 1);
  }
  floppy_drive &d = floppy_drives[0];
  drive_control_write(0x77);  // df0 selected, its motor on
  d.ready = 1;
  if (c.bit_time) d.bit_time = c.bit_time;  // kept: the head stays on its track
  const u16 sync_words[] = {0x4489, 0x4489, 0xAAAA, 0x5555, 0x0000, 0x2AA5};
  DSKSYNC = 0x4489;

  for (int line = 0; line < 8000; line++) {
    // What a program may change between two lines.
    if (random() % 40 == 0) DSKSYNC = random() % 8 < 6 ? sync_words[random() % 6] : static_cast<u16>(random());
    if (random() % 60 == 0) ADKCON ^= wordsync;
    if (random() % 150 == 0) d.ready ^= 1;
    if (random() % 100 == 0) bit_clock = static_cast<s32>(random() % static_cast<u32>(d.bit_time));
    switch (random() % 120) {
      case 0: write_dsklen(0x8000 | 200); write_dsklen(0x8000 | 200); break;  // a read starts
      case 1: write_dsklen(0); break;                                        // DMA off
      case 2: write_dsklen(0x8000 | 200); break;                             // armed only
      default: break;
    }
    std::memset(disk_event_flags, 0, sizeof disk_event_flags);
    event_slots[slot_disk].armed = 0;
    const reader_state before = reader_state::of(d);

    floppy_line_tick();
    const reader_state reader = reader_state::of(d);
    const bool reader_events = event_slots[slot_disk].armed != 0;

    before.restore(d);
    read_words[0] = 0xFFFFFFFF;  // the line tick's start, words of the last line gone
    d.bit_position %= d.track_bits;
    const bool model_events = walk_line(d);
    const reader_state model = reader_state::of(d);

    ASSERT_EQ(difference(reader, model), "") << c.name << ", line " << line;
    ASSERT_EQ(reader_events, model_events) << c.name << ", line " << line;

    // A program looking at DSKBYTR during the line takes the ready bit of what it reads.
    for (u32 n = random() % 4; n > 0; n--) read_dskbytr(random() % (line_clocks + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, LineReader,
                         ::testing::Values(track_case{"sector_track", 0, 0, 0},
                                           track_case{"short_raw_track", 1, 9001, 0},
                                           track_case{"raw_track", 1, 100003, 0},
                                           track_case{"long_raw_track", 1, 400000, 0},
                                           track_case{"blank_track", 2, 0, 0},
                                           // More bytes, words and sync matches in a line than
                                           // the lists hold.
                                           track_case{"crowded_line", 1, 9001, 40}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace floppy_test
