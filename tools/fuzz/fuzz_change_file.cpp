// Fuzzes disk images together with their change files, with saving on: an image and a
// change file for it, both from the input (the image plain or gzip-compressed; the change
// file as it comes, or a change list packed the way the program packs it, so that the
// checks after inflating are reached), the image loaded (applying or setting aside the
// change file), written as the input says, saved by the disk checks and loaded again: it
// must come back exactly as it was written.
//
// Input: a flags byte, two bytes of the image's length, the image, then the change file and
// after it the writes (4 bytes each: a 3-byte position and a fill byte, 64 bytes written).
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "io/change_file.h"
#include "io/diskfile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::enter_private_folder();
  opt_save_disks = -1;
  return 0;
}

namespace {

std::vector<u8> change_file_of(const u8 *data, std::size_t size, u8 flags) {
  if (!(flags & 2)) return std::vector<u8>(data, data + size);
  uLongf packed = compressBound(size);
  std::vector<u8> file(packed + 4);
  compress2(file.data() + 4, &packed, data, size, 1);
  file.resize(packed + 4);
  u32 stored = static_cast<u32>(packed);
  if (flags & 4) stored += flags >> 3;  // a length that does not match the stream
  for (int i = 0; i < 4; i++) file[i] = static_cast<u8>(stored >> (8 * i));
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size < 4) return 0;
  const u8 flags = data[0];
  std::size_t image_size = static_cast<std::size_t>(data[1]) << 8 | data[2];
  if (image_size == 0 || image_size > size - 3) return 0;
  const u8 *image = data + 3;
  const u8 *rest = image + image_size;
  const std::size_t rest_size = size - 3 - image_size;
  const std::size_t writes_at = rest_size / 2;

  const std::vector<u8> disk = (flags & 1) ? fuzz::gzip_of(image, image_size, 1) : std::vector<u8>(image, image + image_size);
  const std::string image_path = fuzz::put_file("disk.adf", disk.data(), disk.size());
  const char *path = image_path.c_str();
  char name[16];
  change_file_name(held_image_checksum(image, static_cast<u32>(image_size)), name);
  const std::vector<u8> change = change_file_of(rest, writes_at, flags);
  std::remove((std::string(name) + ".bad").c_str());
  fuzz::put_file(name + 2, change.data(), change.size());

  void *h = diskfile_open(path, "rb");
  if (h == nullptr) __builtin_trap();
  const int slot = diskfile_slot_of(h);
  diskfile_slot &s = diskfile[slot];
  if (s.size != image_size) __builtin_trap();
  // Nothing may reach the buffer beyond the image.
  for (u32 i = s.size; i < diskfile_capacity; i += 509)
    if (s.image_buffer[i] != 0) __builtin_trap();

  for (std::size_t at = writes_at; at + 4 <= rest_size; at += 4) {
    u8 block[64];
    std::memset(block, rest[at + 3], sizeof block);
    const u32 position = (static_cast<u32>(rest[at]) << 16 | rest[at + 1] << 8 | rest[at + 2]) % s.size;
    diskfile_seek(h, static_cast<long>(position), 0);
    diskfile_write(block, 1, sizeof block, h);
  }
  const std::vector<u8> written(s.image_buffer, s.image_buffer + s.size);
  for (int check = 0; check < 8; check++) diskfile_save_changes(slot);
  if (disk_changes_unsaved()) __builtin_trap();
  diskfile_close(h);

  h = diskfile_open(path, "rb");
  if (h == nullptr || std::memcmp(diskfile[diskfile_slot_of(h)].image_buffer, written.data(), written.size()) != 0)
    __builtin_trap();
  diskfile_close(h);
  return 0;
}
