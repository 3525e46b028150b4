// Fuzzes the floppy image loaders and everything an image then drives: the track table of
// each format, the building of a track the input names, disk DMA reading with word sync on
// it, the fast read, write DMA with the decoding of the written track back into the image,
// and the boot ROM's sector reads. The first byte picks the form (as is, "ZEM-1ADF" or "ZEM--ADF" ahead of the rest)
// and the way the image comes in: loaded into the drive, inserted at start-up into both
// drives, or asked for and taken by the periodic disk check (the second time while the
// drive holds it, so through the insertion delay).
#include <cstring>
#include <vector>

#include "chipset/chipset.h"
#include "core/machine.h"
#include "fuzz_support.h"
#include "io/change_file.h"
#include "io/diskfile.h"
#include "io/floppy.h"

extern u32 fuzz_pc;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::enter_private_folder();
  opt_save_disks = 0;
  return 0;
}

namespace {

void insert(int way, const char *path) {
  switch (way) {
    case 0:
      floppy_load_image(0, path);
      break;
    case 1:
      floppy_copy_path(disk_path_df0, path, sizeof disk_path_df0);
      floppy_copy_path(disk_path_df1, path, sizeof disk_path_df1);
      floppy_insert_at_start();
      break;
    default:
      for (int round = 0; round < 2; round++) {
        floppy_copy_path(drive_request_path[0], path, sizeof drive_request_path[0]);
        disk_path_df0[0] = 0;  // a request that differs from what the drive holds
        disk_path_changed[0] = 1;
        for (int check = 0; check < 12; check++) floppy_periodic_check();
      }
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size < 1) return 0;
  static const char *const magics[] = {"", "ZEM-1ADF", "ZEM--ADF"};
  const char *magic = magics[data[0] % 3];
  std::vector<u8> file(magic, magic + std::strlen(magic));
  file.insert(file.end(), data + 1, data + size);
  const char *path = fuzz::put_file("image.adf", file.data(), file.size());

  fuzz::reset_machine();
  insert(data[0] / 3 % 3, path);
  if (floppy_drive_empty(0)) return 0;
  floppy_drive &d = floppy_drives[0];
  if (d.track_bits <= 0 || d.bit_time <= 0) __builtin_trap();
  for (u32 i = 0; i < 4; i++) {
    const u32 track = data[(i * 11 + 3) % size];
    floppy_read_sector(track, track % 23, 0x1FF00 + track);
  }

  // A track that the input names, up to one past the table, turned with a read DMA
  // synchronised on 0x4489, then a fast read.
  const int track = data[size / 2] % (d.track_count + 2);
  d.cylinder = track / 2;
  disk_side = track % 2;
  drive_control_write(0x77);  // df0 selected, motor on
  d.ready = 1;
  DMACON = 0x0210;
  ADKCON = 0x0400;
  // The sync word from the input too: a word that matches everywhere fills the line lists.
  DSKSYNC = size > 2 ? static_cast<u16>(data[1] << 8 | data[2]) : 0x4489;
  DSKPT = 0;
  write_dsklen(0x8000 | 0x1900);
  write_dsklen(0x8000 | 0x1900);
  fuzz::run_lines(60);
  if (d.track_bits <= 0 || d.bit_time <= 0) __builtin_trap();
  read_dskbytr(40);
  fuzz_pc = 0xFC0000;
  write_dsklen(0x8000 | 0x0400);
  write_dsklen(0x8000 | 0x0400);
  fuzz::run_lines(3);
  fuzz_pc = 0;

  // A short write DMA (its last word ends in the write-back of the track), then a whole
  // track placed in the buffer directly: the input itself with properly encoded sectors
  // in it.
  std::memset(fuzz::chip_ram_words, 0, sizeof fuzz::chip_ram_words);
  std::memcpy(fuzz::chip_ram_words, data, size < sizeof fuzz::chip_ram_words ? size : sizeof fuzz::chip_ram_words);
  DSKPT = 0;
  write_dsklen(0);
  write_dsklen(0xC000 | 64);
  write_dsklen(0xC000 | 64);
  fuzz::run_lines(40);
  std::memcpy(d.track_buffer, data, size < sizeof d.track_buffer ? size : sizeof d.track_buffer);
  u8 sector[512];
  for (u32 i = 0; i < sizeof sector; i++) sector[i] = data[i % size];
  u16 *at = d.track_buffer + (size % 4000);
  for (u32 s = 0; s < 11; s++, at += 544) encode_sector(at, sector, 0, s, 11);
  d.track_bits = d.density * floppy_dd_track_bits;
  write_back_track(0);
  return 0;
}
