// Floppy image formats: insertion with the parsing of the track table, the building of the
// track under the head as an MFM bit stream, and the write-back of a track the machine has
// written.
//
// Images are untrusted: a track table may not name more tracks than the table holds, a
// raw track is cut to the track buffer, and a track too short to hold one sector turns as
// a blank track (so the bit time derived from it can never come near 0).
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/machine.h"
#include "io/diskfile.h"
#include "io/floppy.h"

floppy_drive floppy_drives[2];

char *configured_path(int drive) { return drive == 0 ? disk_path_df0 : disk_path_df1; }

namespace {

constexpr u32 sector_words = 544;
constexpr u32 gap_bytes = 682;
constexpr u32 max_sectors = 22;

// Blank tracks already in the buffer, by density, so that an empty drive does not refill
// its buffer at every line; 0 when the buffer holds anything else.
s32 blank_density_held[2];

void copy_path(char *to, const char *from) { floppy_copy_path(to, from, host_path_size); }

// df1's default image names no file: an empty drive, which is no failure worth a message.
bool absent_default_image(int drive, const char *path) {
  struct stat st;
  return drive == 1 && std::strcmp(path, default_disk_path_df1) == 0 && stat(path, &st) != 0 && errno == ENOENT;
}

int current_track(const floppy_drive &d) { return d.cylinder * 2 + disk_side; }

// Turns the first `words` words of the buffer between big-endian byte order and host words.
void words_from_be(u16 *buffer, u32 words) {
  u8 *bytes = reinterpret_cast<u8 *>(buffer);
  for (u32 i = 0; i < words; i++) buffer[i] = get_be16(bytes + 2 * i);
}
void words_to_be(u16 *buffer, u32 words) {
  u8 *bytes = reinterpret_cast<u8 *>(buffer);
  for (u32 i = 0; i < words; i++) {
    u16 w = buffer[i];
    put_be16(bytes + 2 * i, w);
  }
}

void build_blank(floppy_drive &d, int n) {
  d.bit_time = floppy_dd_bit_time;
  d.track_bits = d.density * floppy_dd_track_bits;
  d.built_side = 2;
  if (blank_density_held[n] == d.density) return;
  std::memset(d.track_buffer, 0xAA, static_cast<std::size_t>(d.density) * 12650);
  blank_density_held[n] = d.density;
}

// Refuses an image: the drive stays empty and says why.
int refuse_image(floppy_drive &d, int drive, const char *path, const char *why) {
  std::fprintf(stderr, "disk image %s not inserted in df%d: %s\n", path, drive, why);
  diskfile_close(d.image);
  d.image = nullptr;
  d.track_count = 0;
  d.track_bits = floppy_dd_track_bits;
  d.bit_time = floppy_dd_bit_time;
  d.density = 1;
  d.id_word = 0;
  d.id_bit_index = 0;
  configured_path(drive)[0] = 0;
  drive_request_path[drive][0] = 0;
  return 0;
}

bool parse_zem1(floppy_drive &d) {
  u8 head[4];
  if (diskfile_read(head, 1, 4, d.image) != 4) return false;
  u32 count = get_be16(head + 2);
  if (count > static_cast<u32>(floppy_track_table_size)) return false;
  d.track_count = static_cast<s32>(count);
  d.sectors_per_track = 11;
  u32 offset = 12 + 12 * count;
  for (u32 i = 0; i < count; i++) {
    u8 h[12];
    if (diskfile_read(h, 1, 12, d.image) != 12) return false;
    track_entry &e = d.tracks[i];
    e.kind = get_be16(h + 2);
    e.space = static_cast<u16>(get_be32(h + 4));
    e.bits = get_be32(h + 8) & 0xFFFFFF;
    e.sync = 0;
    e.offset = offset;
    offset += e.space;
    if (e.kind == 0 && e.space > 20000) d.sectors_per_track = 22;
  }
  return true;
}

bool parse_zem(floppy_drive &d) {
  d.track_count = 160;
  d.sectors_per_track = 11;
  d.write_protected = 1;
  u32 offset = 648;
  for (int i = 0; i < 160; i++) {
    u8 h[4];
    if (diskfile_read(h, 1, 4, d.image) != 4) return false;
    track_entry &e = d.tracks[i];
    e.sync = get_be16(h);
    e.space = get_be16(h + 2);
    e.offset = offset;
    offset += e.space;
    if (e.sync == 0) {
      e.kind = 0;
      e.bits = 0;
    } else {
      e.kind = 2;
      e.bits = static_cast<u32>(e.space) * 8;
    }
  }
  return true;
}

void parse_plain(floppy_drive &d) {
  diskfile_seek(d.image, 0, 2);
  u32 size = diskfile_tell(d.image);
  diskfile_seek(d.image, 0, 0);
  u32 sectors = size < 0x1B8000 ? 11 : 22;
  u32 count = size / (sectors * 512);
  if (count > static_cast<u32>(floppy_track_table_size)) count = floppy_track_table_size;
  d.sectors_per_track = static_cast<s32>(sectors);
  d.track_count = static_cast<s32>(count);
  for (u32 i = 0; i < count; i++) {
    track_entry &e = d.tracks[i];
    e.space = static_cast<u16>(sectors * 512);
    e.offset = i * sectors * 512;
    e.bits = 0;
    e.sync = 0;
    e.kind = 0;
  }
}

}  // namespace

void floppy_copy_path(char *to, const char *from, unsigned size) {
  if (to == from || size == 0) return;
  std::size_t n = strnlen(from, size - 1);
  std::memmove(to, from, n);
  to[n] = 0;
}

int floppy_load_image(int drive, const char *requested_path) {
  if (drive < 0 || drive > 1) return 0;
  floppy_drive &d = floppy_drives[drive];
  // The path may be one of the drive's own path buffers, which are rewritten below.
  char path[host_path_size];
  copy_path(path, requested_path == nullptr ? "" : requested_path);
  if (d.image != nullptr) {
    diskfile_close(d.image);
    d.image = nullptr;
  }
  d.track_count = 0;
  if (path[0] == 0) {
    d.track_bits = floppy_dd_track_bits;
    d.bit_time = floppy_dd_bit_time;
    return 0;
  }
  // Images are held in memory and may always be written there; only a format may make
  // them read-only.
  d.image = diskfile_open(path, "r+b");
  d.write_protected = 0;
  if (d.image == nullptr) {
    std::fprintf(stderr, "disk image %s cannot be loaded: %s; df%d stays empty\n", path, diskfile_failure(), drive);
    d.write_protected = 1;
    d.track_bits = floppy_dd_track_bits;
    d.bit_time = floppy_dd_bit_time;
    configured_path(drive)[0] = 0;
    drive_request_path[drive][0] = 0;
    return 0;
  }

  u8 magic[8];
  diskfile_read(magic, 1, 8, d.image);
  if (std::memcmp(magic, "ZEM-1ADF", 8) == 0) {
    d.image_kind = 2;
    if (!parse_zem1(d)) return refuse_image(d, drive, path, "its track table is damaged or too long");
  } else if (std::memcmp(magic, "ZEM--ADF", 8) == 0) {
    d.image_kind = 1;
    if (!parse_zem(d)) return refuse_image(d, drive, path, "its track table is damaged");
  } else {
    d.image_kind = 0;
    parse_plain(d);
    const u32 size = diskfile[diskfile_slot_of(d.image)].size;
    const u32 track = static_cast<u32>(d.sectors_per_track) * 512;
    if (d.track_count == 0) return refuse_image(d, drive, path, "it is shorter than one track");
    if (size % track != 0)
      std::fprintf(stderr, "disk image %s: %u bytes are not a whole number of tracks; the last %u are not used\n",
                   path, size, size % track);
  }
  copy_path(configured_path(drive), path);
  copy_path(drive_request_path[drive], path);
  if (d.sectors_per_track == 11) {
    d.density = 1;
    d.id_word = 0;
  } else {
    d.density = 2;
    d.id_word = 0xAAAAAAAA;
  }
  d.id_bit_index = 0;
  d.built_side = 2;
  build_track(drive);
  return 1;
}

void floppy_insert_at_start() {
  byte_positions[0] = 0;
  byte_positions[1] = 0xFF;
  sync_positions[0] = 0xFF;
  read_words[0] = 0xFFFFFFFF;
  for (int n = 0; n < 2; n++) {
    floppy_drive &d = floppy_drives[n];
    d.id_bit_index = 0;
    char path[host_path_size];
    copy_path(path, configured_path(n));
    if (absent_default_image(n, path)) path[0] = 0;
    if (!floppy_load_image(n, path)) {
      d.image = nullptr;
      d.density = 1;
      d.id_word = 0;
      d.disk_changed = 1;
      d.pending_path[0] = 0;
      configured_path(n)[0] = 0;
      drive_request_path[n][0] = 0;
    }
  }
}

void build_track(int drive) {
  floppy_drive &d = floppy_drives[drive];
  int t = current_track(d);
  if (d.image == nullptr || t >= d.track_count || t < 0) {
    build_blank(d, drive);
    return;
  }
  if (d.cylinder == d.built_cylinder && disk_side == d.built_side) return;
  const track_entry &e = d.tracks[t];
  u8 *bytes = reinterpret_cast<u8 *>(d.track_buffer);
  if (e.kind == 0) {
    u32 n = static_cast<u32>(d.sectors_per_track);
    if (n > max_sectors) n = max_sectors;
    d.track_bits = static_cast<s32>(n * 8704 + 5456);
    std::memset(bytes, 0xAA, gap_bytes);
    u8 data[512];
    for (u32 s = 0; s < n; s++) {
      std::memset(data, 0, sizeof data);
      if (diskfile_seek(d.image, static_cast<long>(e.offset + 512 * s), 0) == 0) diskfile_read(data, 1, 512, d.image);
      encode_sector(d.track_buffer + gap_bytes / 2 + sector_words * s, data, static_cast<u32>(t), s, n);
    }
  } else {
    // A raw track, with or without a sync word ahead of its data, cut to the buffer.
    u32 lead = e.kind == 1 ? 0 : 16;
    u32 bits = e.bits;
    if (bits > floppy_track_buffer_bytes * 8 - lead) bits = floppy_track_buffer_bytes * 8 - lead;
    if (bits + lead < static_cast<u32>(floppy_min_track_bits)) {
      build_blank(d, drive);
      return;
    }
    u32 total = bits + lead;
    u32 words = (total + 15) / 16;
    std::memset(bytes, 0, static_cast<std::size_t>(words) * 2);
    u32 held = 0;
    if (diskfile_seek(d.image, static_cast<long>(e.offset), 0) == 0) {
      diskfile_read(bytes + lead / 8, 1, (bits + 7) / 8, d.image);
      // What lies past the image's end reads as zeros, which need no turning.
      const u32 size = diskfile[diskfile_slot_of(d.image)].size;
      held = std::min((bits + 7) / 8, size - e.offset);
    }
    words_from_be(d.track_buffer + lead / 16, (held + 1) / 2);
    if (lead) d.track_buffer[0] = static_cast<u16>(e.sync);
    d.track_bits = static_cast<s32>(total);
  }
  blank_density_held[drive] = 0;
  d.built_cylinder = d.cylinder;
  d.built_side = disk_side;
  d.bit_time = static_cast<s32>(static_cast<s64>(d.track_bits) * floppy_dd_bit_time / floppy_dd_track_bits);
}

// The track buffer is about to receive words from the machine: it no longer holds a blank.
void floppy_track_buffer_written(int drive) { blank_density_held[drive] = 0; }

void rewrite_track_entry(int drive, u32 bits, u32 type) {
  floppy_drive &d = floppy_drives[drive];
  if (d.image_kind != 2 || d.image == nullptr) return;
  int t = current_track(d);
  if (t < 0 || t >= d.track_count) return;
  track_entry &e = d.tracks[t];
  e.bits = bits;
  e.kind = type & 0xFF;
  u8 h[12];
  put_be16(h, 0);
  put_be16(h + 2, type);
  put_be32(h + 4, e.space);
  put_be32(h + 8, bits);
  if (diskfile_seek(d.image, 12 + 12 * t, 0) == 0) diskfile_write(h, 1, 12, d.image);
  if ((bits + 7) / 8 < e.space) {
    static const u8 zeros[65536] = {};
    if (diskfile_seek(d.image, static_cast<long>(e.offset), 0) == 0) diskfile_write(zeros, 1, e.space, d.image);
  }
}

void write_back_track(int drive) {
  floppy_drive &d = floppy_drives[drive];
  if (d.write_protected || d.image == nullptr || d.image_kind == 1) return;
  int t = current_track(d);
  if (t < 0 || t >= d.track_count) return;
  if (d.image_kind == 0) {
    decode_written_track(drive);
  } else if (d.image_kind == 2) {
    if (decode_written_track(drive) != 0) {
      track_entry &e = d.tracks[t];
      u32 m = (static_cast<u32>(d.track_bits) + 7) / 8;
      if (m <= e.space && m <= floppy_track_buffer_bytes) {
        rewrite_track_entry(drive, static_cast<u32>(d.track_bits), 1);
        words_to_be(d.track_buffer, e.space / 2u);
        if (diskfile_seek(d.image, static_cast<long>(e.offset), 0) == 0) diskfile_write(d.track_buffer, 1, m, d.image);
      }
    }
  }
  d.built_side = 2;
  blank_density_held[drive] = 0;
}
