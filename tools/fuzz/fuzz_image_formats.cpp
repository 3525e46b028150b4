// Fuzzes the floppy image loaders and everything an image then drives: the track table of
// each format, the building of every track, disk DMA reading with word sync, the fast
// read, write DMA with the decoding of the written track back into the image, and the boot
// ROM's sector reads. The first byte picks the form: as is, "ZEM-1ADF" or "ZEM--ADF" ahead
// of the rest.
#include <cstring>
#include <vector>

#include "chipset/chipset.h"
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

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size < 1) return 0;
  static const char *const magics[] = {"", "ZEM-1ADF", "ZEM--ADF"};
  const char *magic = magics[data[0] % 3];
  std::vector<u8> file(magic, magic + std::strlen(magic));
  file.insert(file.end(), data + 1, data + size);
  const char *path = fuzz::put_file("image.adf", file.data(), file.size());

  fuzz::reset_machine();
  if (!floppy_load_image(0, path)) return 0;
  floppy_drive &d = floppy_drives[0];
  for (int cylinder = 0; cylinder <= floppy_last_cylinder; cylinder++) {
    for (int side = 0; side < 2; side++) {
      d.cylinder = cylinder;
      disk_side = side;
      build_track(0);
      if (d.track_bits <= 0 || d.bit_time <= 0) __builtin_trap();
    }
  }
  for (u32 track = 0; track < 200; track += 7) floppy_read_sector(track, track % 23, 0x1FF00 + track);

  // Turn track 0 with a read DMA synchronised on 0x4489, then a fast read.
  d.cylinder = 0;
  drive_control_write(0x77);  // df0 selected, motor on
  d.ready = 1;
  DMACON = 0x0210;
  ADKCON = 0x0400;
  // The sync word from the input too: a word that matches everywhere fills the line lists.
  DSKSYNC = size > 2 ? static_cast<u16>(data[1] << 8 | data[2]) : 0x4489;
  DSKPT = 0;
  write_dsklen(0x8000 | 0x1900);
  write_dsklen(0x8000 | 0x1900);
  fuzz::run_lines(300);
  read_dskbytr(40);
  fuzz_pc = 0xFC0000;
  write_dsklen(0x8000 | 0x0400);
  write_dsklen(0x8000 | 0x0400);
  fuzz::run_lines(3);
  fuzz_pc = 0;

  // A short write DMA (its last word ends in the write-back of the track), then whole
  // tracks placed in the buffer directly: the input itself, and properly encoded sectors.
  std::memset(fuzz::chip_ram_words, 0, sizeof fuzz::chip_ram_words);
  std::memcpy(fuzz::chip_ram_words, data, size < sizeof fuzz::chip_ram_words ? size : sizeof fuzz::chip_ram_words);
  DSKPT = 0;
  write_dsklen(0);
  write_dsklen(0xC000 | 64);
  write_dsklen(0xC000 | 64);
  fuzz::run_lines(40);
  std::memcpy(d.track_buffer, data, size < sizeof d.track_buffer ? size : sizeof d.track_buffer);
  d.track_bits = d.density * floppy_dd_track_bits;
  write_back_track(0);
  build_track(0);
  u8 sector[512];
  for (u32 i = 0; i < sizeof sector; i++) sector[i] = data[i % size];
  u16 *track = d.track_buffer + (size % 4000);
  for (u32 s = 0; s < 11; s++, track += 544) encode_sector(track, sector, 0, s, 11);
  d.track_bits = d.density * floppy_dd_track_bits;
  write_back_track(0);
  return 0;
}
