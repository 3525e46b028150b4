// Fuzzes the reading of disk change files for one fixed image: the input as the whole
// file, or as a change list packed the way the program packs it (so that the checks after
// inflating are reached), then a write and a save of the changes as the program makes them.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "io/change_file.h"
#include "io/diskfile.h"

static const char *image_path;
static char change_name[16];
static std::vector<u8> pristine;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::enter_private_folder();
  opt_save_disks = -1;
  // A disk a little shorter than a whole number of blocks, so that the last block is partial.
  pristine.resize(901120 - 300);
  for (std::size_t i = 0; i < pristine.size(); i++) pristine[i] = static_cast<u8>(i * 7 ^ i >> 9);
  static std::string path = fuzz::put_file("disk.adf", pristine.data(), pristine.size());
  image_path = path.c_str();
  void *h = diskfile_open(image_path, "rb");
  change_file_name(diskfile[diskfile_slot_of(h)].name_checksum, change_name);
  diskfile_close(h);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size < 1) return 0;
  std::vector<u8> file;
  if (data[0] & 1) {
    uLongf packed = compressBound(size - 1);
    file.resize(packed + 4);
    compress2(file.data() + 4, &packed, data + 1, size - 1, 9);
    file.resize(packed + 4);
    u32 stored = static_cast<u32>(packed);
    if (data[0] & 2) stored += data[0] >> 2;  // a length that does not match the stream
    for (int i = 0; i < 4; i++) file[i] = static_cast<u8>(stored >> (8 * i));
  } else {
    file.assign(data + 1, data + size);
  }
  std::FILE *f = std::fopen(change_name, "wb");
  if (!f) return 0;
  if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  void *h = diskfile_open(image_path, "rb");
  if (h == nullptr) __builtin_trap();
  int slot = diskfile_slot_of(h);
  // Nothing may reach the buffer beyond the image.
  for (u32 i = static_cast<u32>(pristine.size()); i < diskfile_capacity; i += 61)
    if (diskfile[slot].image_buffer[i] != 0) __builtin_trap();
  u8 block[512];
  std::memset(block, data[0], sizeof block);
  diskfile_seek(h, static_cast<long>(data[size - 1]) * 512, 0);
  diskfile_write(block, 1, sizeof block, h);
  diskfile_save_now(slot);
  diskfile_close(h);
  return 0;
}
