// The floppy controller and the mechanics of the two drives: select, motor, step and side
// lines from CIA-B port B, the status lines of CIA-A port A, the disk turning under the
// head once per line, disk DMA with word synchronisation, the DSKBYTR byte view, the disk
// interrupts and index pulse, and the insertion and ejection of images.
#include "io/floppy.h"

#include <bit>
#include <cstring>

#include "chipset/chipset.h"
#include "cia/cia.h"
#include "core/machine.h"
#include "core/memory.h"
#include "cpu/core.h"
#include "io/change_file.h"
#include "io/diskfile.h"

char drive_request_path[2][host_path_size];
int disk_path_changed[2];

u8 select_mask = 0x0F;
u8 absent_drive_mask = 12;
u8 last_prb;
s32 disk_side;
s32 step_direction;
s32 step_level = 1;  // the /STEP line rests high
u16 DSKSYNC;
u32 DSKPT;
s32 disk_dma_state;
s32 dma_words_left;
s32 bit_clock;
u32 shift_register;
s32 bit_counter;
s32 word_sync_seen;
s32 dskblk_delay;
u16 byte_values[102];
u8 byte_positions[104];
s16 sync_positions[102];
u32 read_words[51];
u8 disk_event_flags[228];
s32 disk_event_position;
s32 last_byte_index;
s32 last_sync_index = -1;

namespace {

constexpr u32 list_end = 0xFFFFFFFF;
constexpr u16 adk_wordsync = 0x0400;
constexpr u16 dma_disk_on = dma_master | dma_disk;
constexpr int last_byte_entry = 101;  // byte_values[101] is the last; its end mark fits behind it
constexpr int last_sync_entry = 100;  // sync_positions[101] is left for the end mark
constexpr int last_word_entry = 48;   // further captured words overwrite this entry

bool selected(int n) { return (select_mask & (1u << n)) == 0; }
bool disk_dma_enabled() { return (DMACON & dma_disk_on) == dma_disk_on; }

s32 line_colour_clocks() {
  s32 l = line_length;
  if (l < 1) l = 1;
  if (l > 227) l = 227;
  return l;
}

void dma_write_word(u32 address, u16 value) { bank_at(address)->write_word(address, value); }
u16 dma_read_word(u32 address) { return static_cast<u16>(bank_at(address)->read_word(address)); }

void raise_dskblk() { write_intreq_then_cia(0x8002); }
void raise_dsksyn() { write_intreq_then_cia(0x9000); }

const track_entry *entry_under_head(const floppy_drive &d) {
  int t = d.cylinder * 2 + disk_side;
  if (d.image == nullptr || t < 0 || t >= d.track_count) return nullptr;
  return &d.tracks[t];
}

void arm_disk_event(u32 delay_colour_clocks) {
  event_slot &s = event_slots[slot_disk];
  s.armed = 1;
  s.base_time = machine_time;
  s.due_time = machine_time + delay_colour_clocks * colour_clock_units;
  update_next_due_time();
}

// The first colour clock from q on, before end, that has a pulse flagged (end if none):
// eight flags at a time while they are all clear.
s32 next_flagged_clock(s32 q, s32 end) {
  for (; q + 8 <= end; q += 8) {
    u64 eight;
    std::memcpy(&eight, disk_event_flags + q, sizeof eight);
    if (eight)
      return q + (std::endian::native == std::endian::little ? std::countr_zero(eight) : std::countl_zero(eight)) / 8;
  }
  for (; q < end; q++)
    if (disk_event_flags[q]) return q;
  return end;
}

// Arms the disk event for the first colour clock of this line that has a pulse.
void schedule_disk_event() {
  event_slots[slot_disk].armed = 0;
  const s32 l = line_colour_clocks();
  const s32 p = next_flagged_clock(0, l);
  if (p < l) arm_disk_event(static_cast<u32>(p));
  disk_event_position = p;
}

// The drive only turns: its head passes one line's worth of bits.
void turn_drive(floppy_drive &d) {
  if (d.bit_time <= 0 || d.track_bits <= 0) return;
  s32 step = line_colour_clocks() * 256 / d.bit_time;
  d.bit_position = static_cast<s32>((static_cast<s64>(d.bit_position) + step) % d.track_bits);
}

// The bits one step of the line reader takes at once: the 64-bit window holds them with the
// whole shift register before them, which a word or byte taken at the step's first bits
// still shows. A line of a double-density track is one step.
constexpr int max_bits_per_step = 32;

// count bits (at most 32) of the track from bit pos on, wrapping at the track's end, the
// first of them in the highest place of the result.
u64 track_stream(const floppy_drive &d, s32 pos, int count) {
  const s32 word = pos >> 4;
  if (pos + count <= d.track_bits && word + 2 < static_cast<s32>(floppy_track_buffer_words)) {
    const u64 three = static_cast<u64>(d.track_buffer[word]) << 32 | static_cast<u64>(d.track_buffer[word + 1]) << 16 |
                      d.track_buffer[word + 2];
    return (three >> (48 - (pos & 15) - count)) & ((1ull << count) - 1);
  }
  u64 out = 0;
  while (count > 0) {
    const int left_in_word = 16 - (pos & 15);
    int take = count < left_in_word ? count : left_in_word;
    if (take > d.track_bits - pos) take = d.track_bits - pos;
    out = (out << take) | ((d.track_buffer[pos >> 4] >> (left_in_word - take)) & ((1u << take) - 1));
    count -= take;
    pos += take;
    if (pos >= d.track_bits) pos = 0;
  }
  return out;
}

// Bit s set, for s below count, when bits s to s + 15 of window equal pattern. Bit b of
// the pattern keeps the shifts whose bit s + b agrees; on a disk nearly every shift has
// failed after a few of them, and the search stops when none is left.
u64 pattern_matches(u64 window, u32 pattern, int count) {
  u64 m = (1ull << count) - 1;
  for (int b = 0; b < 16 && m; b++) m &= (window >> b) ^ (static_cast<u64>((pattern >> b) & 1) - 1);
  return m;
}

// The bit counter after steps more bits without a sync: it counts up to 31, then runs
// through 16 to 31 again.
inline s32 count_bits(s32 counter, int steps) {
  const s32 v = counter + steps;
  return v < 32 ? v : 16 + ((v - 16) & 15);
}

// Where the line reader writes its lists.
struct line_lists {
  int byte_index;  // next entry of byte_values
  int sync_index;  // next entry of sync_positions
  int word_index;  // next entry of read_words
  bool events;     // an index or sync flag was set
};

// Reads count bits (1 to max_bits_per_step, at most one revolution) into the shift
// register. Everything that the walk bit by bit would give comes out the same: the captured
// words, the byte latch, the sync matches with their word synchronisation and flags, and the
// index flag; but it is worked out only at the bits where one of those happens.
void read_bits(floppy_drive &d, int count, line_lists &out, bool wordsync) {
  const s32 start = d.bit_position;
  const u64 fresh = d.ready ? track_stream(d, start, count) : 0;
  // After bit i of this step, the shift register is the low 32 bits of stream >> (count - 1 - i)
  // and the sync comparison sees bits 8 to 23 of it.
  const u64 stream = (static_cast<u64>(shift_register) << count) | fresh;
  u64 syncs = pattern_matches(stream >> 8, DSKSYNC, count);  // bit count - 1 - i: a match at bit i
  const auto clock_of = [&](int i) { return bit_clock + i * d.bit_time; };
  const auto register_at = [&](int i) { return static_cast<u32>(stream >> (count - 1 - i)); };

  // The index: the bit that brings the position back to 0 flags its colour clock.
  const int index_bit = d.track_bits - 1 - start;
  if (index_bit < count) {
    disk_event_flags[clock_of(index_bit) >> 8] |= 1;
    out.events = true;
  }

  s32 counter = bit_counter;
  s32 synced = word_sync_seen;
  int i = 0;
  for (;;) {
    // Up to the next sync match and the match's own bit: a byte every time the counter
    // stands at 15, 23 or 31 (8 bits apart once it runs), and a word for DMA at 31 once
    // synchronised.
    const bool sync = syncs != 0;
    const int sync_bit = sync ? count - 1 - (63 - std::countl_zero(syncs)) : count;
    const int end = sync ? sync_bit + 1 : count;
    const int to_byte = counter <= 15 ? 15 - counter : counter <= 23 ? 23 - counter : 31 - counter;
    const int at = i + to_byte;
    if (at < end) {
      if (synced) {
        s32 at_counter = counter + to_byte;
        for (int w_at = at; w_at < end; w_at += 8) {
          if (at_counter == 31) {
            read_words[out.word_index] = register_at(w_at) >> 16;
            if (out.word_index < last_word_entry) out.word_index++;
          }
          at_counter = at_counter == 31 ? 23 : at_counter + 8;
        }
      }
      int bytes = (end - at + 7) / 8;
      if (bytes > last_byte_entry + 1 - out.byte_index) bytes = last_byte_entry + 1 - out.byte_index;
      if (bytes > 0) {
        s32 clock = clock_of(at);
        const s32 clock_step = 8 * d.bit_time;
        int shift = count - 1 - at + 8;
        for (int n = 0; n < bytes; n++, shift -= 8, clock += clock_step) {
          byte_values[out.byte_index + n] = static_cast<u16>(((stream >> shift) & 0xFF) | 0x8000);
          byte_positions[out.byte_index + n] = static_cast<u8>(clock >> 8);
        }
        out.byte_index += bytes;
        last_byte_index = out.byte_index - 1;
      }
    }
    counter = count_bits(counter, sync_bit - i);  // at the sync bit, before it counts
    if (!sync) break;

    syncs &= ~(1ull << (count - 1 - sync_bit));
    if (wordsync) {
      if (!(counter == 23 && synced)) counter = 7;
      synced = 1;
    }
    const s32 clock = clock_of(sync_bit);
    disk_event_flags[clock >> 8] |= 2;
    out.events = true;
    if (out.sync_index <= last_sync_entry) {
      sync_positions[out.sync_index] = static_cast<s16>(clock >> 8);
      last_sync_index = out.sync_index;
      out.sync_index++;
    }
    counter = counter == 31 ? 16 : counter + 1;
    i = sync_bit + 1;
  }
  bit_counter = counter;
  word_sync_seen = synced;
  shift_register = static_cast<u32>(stream);
  d.bit_position = start + count >= d.track_bits ? start + count - d.track_bits : start + count;
  bit_clock += count * d.bit_time;
}

// The bits of one line, read in steps of up to max_bits_per_step.
void read_line(floppy_drive &d) {
  const s32 limit = line_colour_clocks() * 256;
  byte_values[0] = byte_values[last_byte_index];
  int j = 0;
  if (last_sync_index >= 0) {
    s32 r = line_colour_clocks() - sync_positions[last_sync_index];
    if (r < 7) {
      sync_positions[0] = static_cast<s16>(r - 7);
      j = 1;
    }
  }
  last_sync_index = -1;
  if (bit_clock >= limit) {
    byte_positions[1] = 0xFF;
    sync_positions[j] = 0xFF;
    read_words[0] = list_end;
    bit_clock -= limit;
    return;
  }
  line_lists out{1, j, 0, false};
  const bool wordsync = (ADKCON & adk_wordsync) != 0;
  s32 bits = (limit - bit_clock + d.bit_time - 1) / d.bit_time;
  while (bits > 0) {
    s32 step = bits < max_bits_per_step ? bits : max_bits_per_step;
    if (step > d.track_bits) step = d.track_bits;
    read_bits(d, static_cast<int>(step), out, wordsync);
    bits -= step;
  }
  byte_positions[out.byte_index] = 0xFF;
  sync_positions[out.sync_index] = 0xFF;
  read_words[out.word_index] = list_end;
  if (out.events) schedule_disk_event();
  bit_clock -= limit;
}

void write_line(int n) {
  floppy_drive &d = floppy_drives[n];
  const s32 limit = line_colour_clocks() * 256;
  floppy_track_buffer_written(n);
  while (bit_clock < limit) {
    if (++d.bit_position >= d.track_bits) {
      d.bit_position = 0;
      disk_event_flags[bit_clock >> 8] |= 1;
      schedule_disk_event();
    }
    if (disk_dma_state == 3 && disk_dma_enabled()) {
      bit_counter = (bit_counter + 1) & 15;
      if (bit_counter == 0) {
        if (dma_words_left > 0) {
          u16 word = dma_read_word(DSKPT);
          DSKPT += 2;
          dma_words_left--;
          d.track_buffer[(d.bit_position >> 4) & (floppy_track_buffer_words - 1)] = word;
        }
        if (dma_words_left <= 0) {
          raise_dskblk();
          disk_dma_state = 0;
          write_back_track(n);
        }
      }
    }
    bit_clock += d.bit_time;
  }
  bit_clock -= limit;
}

void process_drive(int n) {
  floppy_drive &d = floppy_drives[n];
  build_track(n);
  if (d.track_bits <= 0 || d.bit_time <= 0) return;
  if (d.bit_position >= d.track_bits) d.bit_position %= d.track_bits;
  if (d.bit_position < 0) d.bit_position = 0;
  if (disk_dma_state == 3)
    write_line(n);
  else
    read_line(d);
}

void start_motor(floppy_drive &d) {
  if (!d.motor_off) return;
  d.motor_off = 0;
  d.spinup_countdown = 5;
  d.id_bit_index = 0;
}

void stop_motor(floppy_drive &d) {
  if (d.motor_off) return;
  d.motor_off = 1;
  d.ready = 0;
  d.spinup_countdown = 0;
}

void empty_drive(floppy_drive &d) {
  if (d.image != nullptr) diskfile_close(d.image);
  d.image = nullptr;
  d.track_count = 0;
  d.density = 1;
  d.id_word = 0;
  d.id_bit_index = 0;
  d.disk_changed = 1;
}

// The fast path of a read started by Kickstart code: the whole block is copied at once
// from the track, and DSKBLK follows two lines later.
void fast_read() {
  int n;
  if (!floppy_drives[0].motor_off && selected(0))
    n = 0;
  else if (!floppy_drives[1].motor_off && selected(1))
    n = 1;
  else
    return;
  floppy_drive &d = floppy_drives[n];
  s32 pos = d.bit_position & ~15;
  build_track(n);
  if (d.track_bits <= 0) return;
  pos %= d.track_bits;
  if (ADKCON & adk_wordsync) {
    s32 words = d.track_bits / 16;
    bool found = false;
    for (s32 i = 1; i <= words; i++) {
      s32 q = static_cast<s32>((static_cast<s64>(pos) + 16 * static_cast<s64>(i)) % d.track_bits);
      if (d.track_buffer[q >> 4] == DSKSYNC) {
        pos = (q + 16) % d.track_bits;
        found = true;
        break;
      }
    }
    if (!found) return;
  }
  for (s32 i = 0; i < dma_words_left; i++) {
    dma_write_word(DSKPT, d.track_buffer[pos >> 4]);
    pos = (pos + 16) % d.track_bits;
    DSKPT += 2;
  }
  raise_dsksyn();
  dskblk_delay = 2;
  disk_dma_state = 0;
}

}  // namespace

void drive_control_write(u8 value) {
  u8 old = select_mask;
  select_mask = static_cast<u8>(((value >> 3) & 0x0F) | absent_drive_mask);
  disk_side = (value & 0x04) ? 0 : 1;
  step_direction = (value >> 1) & 1;
  s32 step = value & 1;
  if (step != step_level) {
    step_level = step;
    if (step == 1) {
      for (int n = 0; n < 2; n++) {
        floppy_drive &d = floppy_drives[n];
        if (!selected(n) || d.step_delay != 0) continue;
        d.step_delay = 2;
        if (d.image != nullptr) d.disk_changed = 0;
        if (step_direction == 0) {
          if (d.cylinder < floppy_last_cylinder) d.cylinder++;
        } else {
          if (d.cylinder > 0) d.cylinder--;
        }
      }
    }
  }
  for (int n = 0; n < 2; n++) {
    if (!selected(n) || (old & (1u << n)) == 0) continue;
    floppy_drive &d = floppy_drives[n];
    bool was_high = (last_prb & 0x80) != 0;
    bool now_high = (value & 0x80) != 0;
    if (!was_high) {
      start_motor(d);
    } else if (now_high) {
      stop_motor(d);
    } else if (d.motor_off) {
      start_motor(d);
    } else {
      stop_motor(d);
    }
  }
  last_prb = value;
}

u8 drive_status_bits() {
  u8 v = 0x3C;
  for (int n = 0; n < 2; n++) {
    if (!selected(n)) continue;
    floppy_drive &d = floppy_drives[n];
    if (d.motor_off) {
      if ((d.id_word >> (31 - (d.id_bit_index & 31))) & 1)
        v |= 0x20;
      else
        v &= static_cast<u8>(~0x20);
      d.id_bit_index = (d.id_bit_index + 1) & 31;
    } else if (d.ready) {
      v &= static_cast<u8>(~0x20);
    }
    if (d.cylinder == 0) v &= static_cast<u8>(~0x10);
    if (d.write_protected || d.image == nullptr) v &= static_cast<u8>(~0x08);
    if (d.disk_changed) v &= static_cast<u8>(~0x04);
  }
  return v;
}

void floppy_line_tick() {
  for (floppy_drive &d : floppy_drives)
    if (d.step_delay != 0) d.step_delay--;
  if (dskblk_delay != 0) {
    if (--dskblk_delay == 0) {
      raise_dskblk();
      disk_dma_state = 0;
    }
    return;
  }
  for (int i = 0; i < 51 && read_words[i] != list_end; i++) {
    if (disk_dma_state != 2 || !disk_dma_enabled()) break;
    if (dma_words_left > 0) {
      dma_write_word(DSKPT, static_cast<u16>(read_words[i]));
      DSKPT += 2;
      dma_words_left--;
    }
    if (dma_words_left <= 0) {
      raise_dskblk();
      disk_dma_state = 0;
      break;
    }
  }
  read_words[0] = list_end;

  bool df0_processed = false;
  floppy_drive &d0 = floppy_drives[0];
  if (!d0.motor_off) {
    if (selected(0)) {
      process_drive(0);
      df0_processed = true;
    } else {
      turn_drive(d0);
    }
  }
  if (df0_processed) return;
  floppy_drive &d1 = floppy_drives[1];
  if (d1.motor_off) return;
  if (selected(1))
    process_drive(1);
  else
    turn_drive(d1);
}

void disk_event() {
  s32 p = disk_event_position;
  event_slots[slot_disk].armed = 0;
  s32 l = line_colour_clocks();
  if (p < 0 || p >= l) {
    disk_event_position = l;
    return;
  }
  u8 flags = disk_event_flags[p];
  disk_event_flags[p] = 0;
  if (flags & 2) raise_dsksyn();
  if (flags & 1) cia_b_flag_pulse();
  const s32 q = next_flagged_clock(p + 1, l);
  if (q < l) arm_disk_event(static_cast<u32>(q - p));
  disk_event_position = q;
}

void write_dsklen(u32 value) {
  u32 v = value & 0xFFFF;
  if ((v & 0x8000) == 0) {
    dma_words_left = static_cast<s32>(v & 0x3FFE);
    disk_dma_state = 0;
    return;
  }
  if (disk_dma_state != 1) {
    disk_dma_state = 1;
    dma_words_left = static_cast<s32>(v & 0x3FFE);
    return;
  }
  dma_words_left = static_cast<s32>(v & 0x3FFE);
  const bool write = (v & 0x4000) != 0;
  disk_dma_state = write ? 3 : 2;
  for (int n = 0; n < 2; n++) {
    if (!selected(n)) continue;
    floppy_drive &d = floppy_drives[n];
    if (write) {
      d.bit_time = floppy_dd_bit_time;
      d.track_bits = d.density * floppy_dd_track_bits;
    }
    const track_entry *e = entry_under_head(d);
    if (e != nullptr && e->kind == 2) d.bit_position = 0;
  }
  word_sync_seen = (ADKCON & adk_wordsync) ? 0 : 1;
  read_words[0] = list_end;
  shift_register = 0;
  bit_counter = 0;
  if (!write && (core_get_pc() & 0xF80000) == 0xF80000) fast_read();
}

u16 read_dskbytr(u32 hpos) {
  int k = 1;
  while (k < 103 && byte_positions[k] != 0xFF && byte_positions[k] < hpos) k++;
  if (k > 102) k = 102;
  u16 v = byte_values[k - 1];
  byte_values[k - 1] = static_cast<u16>(v & 0x7FFF);
  bool near_sync = false;
  for (int i = 0; i < 102 && sync_positions[i] != 0xFF; i++) {
    s32 p = sync_positions[i];
    if (p > static_cast<s32>(hpos)) break;
    near_sync = static_cast<s32>(hpos) - p < 8;
  }
  if (near_sync) v |= 0x1000;
  if (disk_dma_state != 0) {
    if (disk_dma_enabled()) v |= 0x4000;
    if (disk_dma_state == 3) v |= 0x2000;
  }
  return v;
}

u16 read_dskdatr() { return 0; }
void write_dsksync(u32 value) { DSKSYNC = static_cast<u16>(value); }
void write_dskdat(u32) {}
void write_dskpth(u32 value) { DSKPT = (DSKPT & 0x0000FFFF) | (value & 0xFFFF) << 16; }
void write_dskptl(u32 value) { DSKPT = (DSKPT & 0xFFFF0000) | (value & 0xFFFF); }

void floppy_reset() {
  absent_drive_mask = 12;
  bit_clock = 0;
  sync_positions[0] = 0xFF;
  byte_positions[0] = 0;
  byte_positions[1] = 0xFF;
  read_words[0] = list_end;
  for (floppy_drive &d : floppy_drives) {
    d.bit_position = 0;
    d.cylinder = 0;
    d.disk_changed = 1;
  }
}

void floppy_read_sector(u32 track, u32 sector, u32 address) {
  floppy_drive &d = floppy_drives[0];
  if (d.image == nullptr || track >= static_cast<u32>(d.track_count) || sector >= static_cast<u32>(d.sectors_per_track))
    return;
  u8 data[512] = {};
  if (diskfile_seek(d.image, static_cast<long>(d.tracks[track].offset + sector * 512), 0) != 0) return;
  diskfile_read(data, 1, 512, d.image);
  // Byte k goes where the processor reads destination + k; a byte whose address has no
  // memory behind it is dropped.
  for (u32 k = 0; k < 512; k++) {
    u32 a = (address + k) & 0xFFFFFF;
    memory_bank *bank = bank_at(a);
    u32 even = a & ~1u;
    if (!bank->range_check(even, 2)) continue;
    u8 *p = bank->host_address(even);
    p[(a & 1) ^ 1] = data[k];
  }
}

int floppy_drive_empty(int drive) {
  if (drive < 0 || drive > 1) return 1;
  return floppy_drives[drive].image == nullptr;
}

void floppy_eject(int drive) {
  if (drive < 0 || drive > 1) return;
  floppy_drive &d = floppy_drives[drive];
  empty_drive(d);
  configured_path(drive)[0] = 0;
  drive_request_path[drive][0] = 0;
  d.pending_path[0] = 0;
}

void floppy_change_request(int drive, const char *path) {
  if (drive < 0 || drive > 1) return;
  floppy_drive &d = floppy_drives[drive];
  if (path == nullptr || path[0] == 0) {
    floppy_eject(drive);
    return;
  }
  if (d.image != nullptr || d.insert_countdown > 0) {
    empty_drive(d);
    floppy_copy_path(d.pending_path, path, sizeof d.pending_path);
    d.insert_countdown = 10;
    return;
  }
  floppy_load_image(drive, path);
}

void floppy_periodic_check() {
  for (int n = 0; n < 2; n++) {
    floppy_drive &d = floppy_drives[n];
    diskfile_save_changes(n);
    if (disk_path_changed[n]) {
      disk_path_changed[n] = 0;
      char *configured = configured_path(n);
      if (drive_request_path[n][0] == 0) {
        // No disk chosen: the drive keeps what it holds.
        floppy_copy_path(drive_request_path[n], configured, sizeof drive_request_path[n]);
      } else if (std::strcmp(configured, drive_request_path[n]) != 0) {
        floppy_copy_path(configured, drive_request_path[n], host_path_size);
        char path[host_path_size];
        std::memcpy(path, configured, sizeof path);
        floppy_change_request(n, path);
      }
    }
    if (d.spinup_countdown > 0 && --d.spinup_countdown == 0) d.ready = 1;
    if (d.insert_countdown > 0 && --d.insert_countdown == 0) {
      char path[host_path_size];
      std::memcpy(path, d.pending_path, sizeof path);
      d.pending_path[0] = 0;
      floppy_load_image(n, path);
    }
  }
}

void floppy_save_all_changes() { diskfile_save_all_changes(); }

// Drives start empty with their motors off.
struct floppy_start_state {
  floppy_start_state() { floppy_init(); }
} floppy_start_state_instance;

void floppy_init() {
  for (int n = 0; n < 2; n++) {
    floppy_drive &d = floppy_drives[n];
    if (d.image != nullptr) diskfile_close(d.image);
    std::memset(&d, 0, sizeof d);
    d.built_side = 2;
    d.motor_off = 1;
    d.density = 1;
    d.track_bits = floppy_dd_track_bits;
    d.bit_time = floppy_dd_bit_time;
    d.sectors_per_track = 11;
    d.disk_changed = 1;
    drive_request_path[n][0] = 0;
    disk_path_changed[n] = 0;
    floppy_track_buffer_written(n);
  }
  select_mask = 0x0F;
  absent_drive_mask = 12;
  last_prb = 0;
  disk_side = 0;
  step_direction = 0;
  step_level = 1;
  DSKSYNC = 0;
  DSKPT = 0;
  disk_dma_state = 0;
  dma_words_left = 0;
  bit_clock = 0;
  shift_register = 0;
  bit_counter = 0;
  word_sync_seen = 0;
  dskblk_delay = 0;
  std::memset(byte_values, 0, sizeof byte_values);
  std::memset(byte_positions, 0, sizeof byte_positions);
  byte_positions[1] = 0xFF;
  std::memset(sync_positions, 0, sizeof sync_positions);
  sync_positions[0] = 0xFF;
  std::memset(read_words, 0, sizeof read_words);
  read_words[0] = list_end;
  std::memset(disk_event_flags, 0, sizeof disk_event_flags);
  disk_event_position = 0;
  last_byte_index = 0;
  last_sync_index = -1;
}
