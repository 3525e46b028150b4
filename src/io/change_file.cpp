// Disk change files.
//
// A change file comes from the host file system and is treated as untrusted: it is read,
// inflated and checked whole (length bound, whole records, every block inside the image)
// before any byte of it reaches the image. A new change file is written beside the old one
// and renamed over it, so an interrupted save never leaves the old changes damaged.
#include "io/change_file.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/diskfile.h"

static u32 get_le32(const u8 *p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

static void put_le32(u8 *p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

u32 image_checksum(const u8 *bytes, u32 n) {
  u32 sum = 0;
  for (u32 i = 0; i < n; i++) sum += (i + 1) * (static_cast<u32>(bytes[i]) + 1);
  return sum;
}

u32 diff_blocks(const u8 *image, u32 n, u8 *list, const u8 *loaded_copy, u32 list_capacity) {
  if (loaded_copy == nullptr || image == nullptr || list == nullptr || n < change_block_bytes) return 0;
  u32 length = 0;
  for (u32 k = 0; k < n / change_block_bytes; k++) {
    const u8 *block = image + k * change_block_bytes;
    if (std::memcmp(block, loaded_copy + k * change_block_bytes, change_block_bytes) == 0) continue;
    if (list_capacity - length < change_record_bytes) return list_capacity + 1;
    put_le32(list + length, k);
    std::memcpy(list + length + 4, block, change_block_bytes);
    length += change_record_bytes;
  }
  return length;
}

bool change_list_valid(const u8 *list, u32 length, u32 image_bytes) {
  if (length % change_record_bytes != 0 || length > change_list_capacity) return false;
  u32 blocks = (image_bytes + change_block_bytes - 1) / change_block_bytes;
  if (blocks > change_max_blocks) blocks = change_max_blocks;
  for (u32 at = 0; at < length; at += change_record_bytes)
    if (get_le32(list + at) >= blocks) return false;
  return true;
}

void apply_blocks(u8 *image, const u8 *list, u32 length, u32 image_bytes) {
  if (image_bytes > change_max_blocks * change_block_bytes) image_bytes = change_max_blocks * change_block_bytes;
  for (u32 at = 0; at + change_record_bytes <= length; at += change_record_bytes) {
    u32 k = get_le32(list + at);
    if (k >= change_max_blocks || k * change_block_bytes >= image_bytes) continue;
    u32 n = image_bytes - k * change_block_bytes;
    if (n > change_block_bytes) n = change_block_bytes;
    std::memcpy(image + k * change_block_bytes, list + at + 4, n);
  }
}

void change_file_name(u32 name_checksum, char *out) { std::snprintf(out, 16, "./%.8X.ads", name_checksum); }

int apply_change_file(int n) {
  if (n < 0 || n > 1) return 0;
  diskfile_slot &s = diskfile[n];
  if (s.image_buffer == nullptr || diff_scratch == nullptr) return 0;
  char name[16];
  change_file_name(s.name_checksum, name);
  std::FILE *f = std::fopen(name, "rb");
  if (f == nullptr) return 0;

  u8 head[4];
  if (std::fread(head, 1, 4, f) != 4) {
    std::fclose(f);
    std::fprintf(stderr, "change file %s is truncated, not applied\n", name);
    return 0;
  }
  u32 length = get_le32(head);
  if (length == 0 || length > change_compressed_capacity) {
    std::fclose(f);
    std::fprintf(stderr, "change file %s has a bad length, not applied\n", name);
    return 0;
  }
  u8 *packed = static_cast<u8 *>(std::calloc(length, 1));
  if (packed == nullptr) {
    std::fclose(f);
    return 0;
  }
  if (std::fread(packed, 1, length, f) != length) {
    std::free(packed);
    std::fclose(f);
    std::fprintf(stderr, "change file %s is truncated, not applied\n", name);
    return 0;
  }
  uLongf inflated = change_list_capacity;
  int z = uncompress(diff_scratch, &inflated, packed, length);
  std::free(packed);
  std::fclose(f);
  if (z != Z_OK) {
    // A stream that does not inflate can never be applied: it is removed.
    std::remove(name);
    std::fprintf(stderr, "change file %s is damaged and was removed\n", name);
    return 0;
  }
  u32 list_length = static_cast<u32>(inflated);
  if (!change_list_valid(diff_scratch, list_length, s.size)) {
    std::fprintf(stderr, "change file %s does not fit this disk, not applied\n", name);
    return 0;
  }
  apply_blocks(s.image_buffer, diff_scratch, list_length, s.size);
  return 1;
}

// Writes the change file of slot n for the image's current contents. Returns 0 when the
// state is saved (or nothing needed saving), -1 when it could not be written; only a saved
// state is recorded in last_saved_checksum, so a failed save is tried again later.
static int write_changes(int n) {
  diskfile_slot &s = diskfile[n];
  if (s.image_buffer == nullptr || s.loaded_copy == nullptr || diff_scratch == nullptr || !s.holds_image) return 0;
  u32 c = image_checksum(s.image_buffer, diskfile_capacity);
  if (c == s.last_saved_checksum) return 0;

  char name[16];
  change_file_name(s.name_checksum, name);
  u32 m = diff_blocks(s.image_buffer, diskfile_capacity, diff_scratch, s.loaded_copy, change_list_capacity);
  if (m == 0) {
    // The image is back to its loaded contents: an older change file would bring back
    // changes that the machine has undone since, so it goes.
    std::remove(name);
    s.last_saved_checksum = c;
    return 0;
  }
  if (m > change_list_capacity) return -1;

  uLongf packed_length = compressBound(m);
  u8 *packed = static_cast<u8 *>(std::calloc(packed_length + 4, 1));
  if (packed == nullptr) return -1;
  if (compress2(packed + 4, &packed_length, diff_scratch, m, 9) != Z_OK) {
    std::free(packed);
    std::fprintf(stderr, "changes to disk %s could not be compressed\n", name);
    return -1;
  }
  put_le32(packed, static_cast<u32>(packed_length));

  char temp_name[24];
  std::snprintf(temp_name, sizeof temp_name, "%s.new", name);
  std::FILE *f = std::fopen(temp_name, "wb");
  bool ok = f != nullptr;
  if (ok) ok = std::fwrite(packed, 1, packed_length + 4, f) == packed_length + 4;
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  if (ok) ok = std::rename(temp_name, name) == 0;
  std::free(packed);
  if (!ok) {
    std::remove(temp_name);
    std::fprintf(stderr, "changes to disk could not be saved in %s\n", name);
    return -1;
  }
  s.last_saved_checksum = c;
  return 0;
}

void diskfile_save_changes(int n) {
  if (n < 0 || n > 1) return;
  diskfile_slot &s = diskfile[n];
  if (!s.dirty || !opt_save_disks) return;
  if (s.save_delay < 7) {
    s.save_delay++;
    return;
  }
  write_changes(n);
  s.dirty = 0;
  s.save_delay = 0;
}

int diskfile_save_now(int n) {
  if (n < 0 || n > 1 || !opt_save_disks) return 0;
  diskfile_slot &s = diskfile[n];
  int r = write_changes(n);
  s.dirty = 0;
  s.save_delay = 0;
  return r;
}

void diskfile_save_all_changes() {
  diskfile_save_now(0);
  diskfile_save_now(1);
}
