// MFM sectors: the encoding of one sector as the drive lays it out on a track, and the
// decoding of a track the machine has written, sector by sector, back into the image.
#include <cstring>

#include "io/diskfile.h"
#include "io/floppy.h"

namespace {

constexpr u32 mfm_mask = 0x55555555;
constexpr u32 sector_words = 544;
constexpr u32 max_sectors = 22;

void put_long(u16 *w, u32 v) {
  w[0] = static_cast<u16>(v >> 16);
  w[1] = static_cast<u16>(v);
}
u32 get_long(const u16 *w) { return static_cast<u32>(w[0]) << 16 | w[1]; }
// A long from its odd and its even bits.
u32 decode_long(const u16 *odd, const u16 *even) {
  return ((get_long(odd) & mfm_mask) << 1) | (get_long(even) & mfm_mask);
}

}  // namespace

void encode_sector(u16 *w, const u8 *data, u32 track, u32 sector, u32 sectors_per_track) {
  w[0] = w[1] = 0xAAAA;
  w[2] = w[3] = 0x4489;
  u32 header = 0xFF000000u | (track & 0xFF) << 16 | (sector & 0xFF) << 8 | ((sectors_per_track - sector) & 0xFF);
  put_long(w + 4, (header >> 1) & mfm_mask);
  put_long(w + 6, header & mfm_mask);
  for (int i = 8; i < 24; i++) w[i] = 0xAAAA;
  u32 c = 0;
  for (int i = 4; i < 24; i += 2) c ^= get_long(w + i);
  put_long(w + 24, c >> 1);
  put_long(w + 26, c);
  for (u32 i = 0; i < 128; i++) {
    u32 v = get_be32(data + 4 * i);
    put_long(w + 32 + 2 * i, (v >> 1) & mfm_mask);
    put_long(w + 288 + 2 * i, v & mfm_mask);
  }
  u32 d = 0;
  for (u32 i = 32; i < sector_words; i += 2) d ^= get_long(w + i);
  put_long(w + 28, d >> 1);
  put_long(w + 30, d);
  // Clock bits: set between two data bits that are both 0, looking at each word's bits as
  // they were before this pass.
  u32 previous = 0;
  for (u32 i = 4; i < sector_words; i++) {
    u32 word = w[i];
    u32 x = ~((previous << 16) | word) & mfm_mask;
    w[i] = static_cast<u16>(word | (((x << 1) & (x >> 1)) & 0xFFFF));
    previous = word;
  }
}

int decode_written_track(int drive) {
  floppy_drive &d = floppy_drives[drive];
  const bool extended = d.image_kind == 2;
  u32 n = static_cast<u32>(d.sectors_per_track);
  if (n > max_sectors) n = max_sectors;
  if (extended && n == 0) return 5;
  int t = d.cylinder * 2 + disk_side;
  u32 density = d.density == 2 ? 2 : 1;
  u32 half = density * 12650 / 2;  // words of one revolution
  u16 *w = d.track_buffer;
  // A second copy of the revolution after the first, so that a sector that crosses the
  // end of the track lies whole in the buffer.
  std::memcpy(w + half, w, half * 2);

  static u8 sectors[max_sectors * 512];
  bool have[max_sectors] = {};
  u32 found = 0;
  // Last word at which a sync pair may start with the whole sector after it in the copy.
  u32 stop = 2 * half - 540 - 2;
  u32 i = 0;
  while (found < n) {
    if (i >= stop) return 1;
    if (w[i] != 0x4489) {
      i++;
      continue;
    }
    if (w[i + 1] != 0x4489) {
      i += 2;
      continue;
    }
    const u16 *h = w + i + 2;
    i += 2;
    u32 header = decode_long(h, h + 2);
    u32 s = (header >> 8) & 0xFF;
    u32 trk = (header >> 16) & 0xFF;
    if (s >= n) {
      if (extended) return 2;
      i += 4;
      continue;
    }
    u32 check = (get_long(h) & mfm_mask) ^ (get_long(h + 2) & mfm_mask);
    for (int k = 0; k < 4; k++) {
      if (decode_long(h + 4 + 2 * k, h + 12 + 2 * k) != 0) return extended ? 6 : 1;
      check ^= (get_long(h + 4 + 2 * k) & mfm_mask) ^ (get_long(h + 12 + 2 * k) & mfm_mask);
    }
    if (decode_long(h + 20, h + 22) != check || trk != static_cast<u32>(t)) {
      if (extended) return 3;
      continue;
    }
    u32 data_check = decode_long(h + 24, h + 26);
    u8 data[512];
    for (u32 k = 0; k < 128; k++) {
      const u16 *odd = h + 28 + 2 * k;
      const u16 *even = h + 284 + 2 * k;
      data_check ^= (get_long(odd) & mfm_mask) ^ (get_long(even) & mfm_mask);
      put_be32(data + 4 * k, decode_long(odd, even));
    }
    if (data_check != 0) {
      if (extended) return 4;
      continue;
    }
    if (!have[s]) {
      have[s] = true;
      std::memcpy(sectors + 512 * s, data, 512);
      found++;
    }
    i += 540;
  }
  if (t < 0 || t >= d.track_count) return 1;
  const track_entry &e = d.tracks[t];
  // The decoded sectors must fit into the track's room in the image.
  if (extended && e.space < n * 512) return 7;
  rewrite_track_entry(drive, n * 4096, 0);
  for (u32 s = 0; s < n; s++)
    if (diskfile_seek(d.image, static_cast<long>(e.offset + 512 * s), 0) == 0)
      diskfile_write(sectors + 512 * s, 1, 512, d.image);
  return 0;
}

