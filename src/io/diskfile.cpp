// Floppy images and the Kickstart file held in memory.
//
// Every transfer is bounded by the buffer behind the handle: a position, an item size or a
// count coming from a file can never move bytes outside the slot's buffer or the
// caller's request.
#include "io/diskfile.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/change_file.h"

diskfile_slot diskfile[2];
u8 *diff_scratch;

u8 *romfile_data;
u32 romfile_position;
u32 romfile_size;

int diskfile_slot_of(const void *handle) {
  if (handle == nullptr) return -1;
  if (handle == diskfile[0].image_buffer) return 0;
  if (handle == diskfile[1].image_buffer) return 1;
  return -1;
}

// Bytes of an item_size x count transfer that fit into `room`, in whole items.
static std::size_t whole_items(std::size_t item_size, std::size_t count, std::size_t room) {
  if (item_size == 0 || count == 0) return 0;
  std::size_t items = room / item_size;
  return items < count ? items : count;
}

// Reads up to diskfile_capacity bytes of a file through zlib (which passes an uncompressed
// file through unchanged). Returns the count, 0 when nothing could be read.
static u32 load_with_gzip(const char *path, u8 *buffer) {
  gzFile gz = gzopen(path, "rb");
  if (gz == nullptr) return 0;
  int got = gzread(gz, buffer, diskfile_capacity);
  gzclose(gz);
  return got > 0 ? static_cast<u32>(got) : 0;
}

static u32 load_plain(const char *path, u8 *buffer) {
  std::FILE *f = std::fopen(path, "rb");
  if (f == nullptr) return 0;
  long length = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (length < 0) length = 0;
  std::size_t want = static_cast<std::size_t>(length);
  if (want > diskfile_capacity) want = diskfile_capacity;
  std::size_t got = want ? std::fread(buffer, 1, want, f) : 0;
  std::fclose(f);
  return static_cast<u32>(got);
}

void *diskfile_open(const char *path, const char *mode) {
  (void)mode;
  for (diskfile_slot &s : diskfile) {
    if (s.image_buffer == nullptr) {
      s.image_buffer = static_cast<u8 *>(std::calloc(diskfile_capacity, 1));
      s.in_use = 0;
    }
  }
  if (diff_scratch == nullptr) diff_scratch = static_cast<u8 *>(std::malloc(change_list_capacity));
  if (path == nullptr) return nullptr;

  int n;
  if (!diskfile[0].in_use)
    n = 0;
  else if (!diskfile[1].in_use)
    n = 1;
  else
    return nullptr;
  diskfile_slot &s = diskfile[n];
  if (s.image_buffer == nullptr || diff_scratch == nullptr) return nullptr;
  if (s.loaded_copy == nullptr) s.loaded_copy = static_cast<u8 *>(std::malloc(diskfile_capacity));
  if (s.loaded_copy == nullptr) return nullptr;

  // Changes to the image that the slot held last are saved before it is replaced.
  diskfile_save_now(n);
  s.holds_image = 0;
  s.dirty = 0;
  s.save_delay = 0;

  u32 size = load_with_gzip(path, s.image_buffer);
  if (size == 0) size = load_plain(path, s.image_buffer);
  if (size == 0) {
    // The slot stays free; what the failed read left in the buffer is cleared so that it
    // never shows through a later, shorter image.
    std::memset(s.image_buffer, 0, diskfile_capacity);
    return nullptr;
  }
  std::memset(s.image_buffer + size, 0, diskfile_capacity - size);

  s.size = size;
  s.in_use = 1;
  s.position = 0;
  s.dirty = 0;
  s.save_delay = 0;
  std::memcpy(s.loaded_copy, s.image_buffer, diskfile_capacity);
  s.name_checksum = image_checksum(s.loaded_copy, diskfile_capacity);
  s.holds_image = 1;
  if (opt_save_disks) {
    apply_change_file(n);
    s.last_saved_checksum = image_checksum(s.image_buffer, diskfile_capacity);
  }
  return s.image_buffer;
}

int diskfile_close(void *handle) {
  int n = diskfile_slot_of(handle);
  if (n >= 0) diskfile[n].in_use = 0;
  return 0;
}

// Position arithmetic shared by the image slots and the ROM file: whence 0 sets, 1 adds,
// anything else moves to the end; a result beyond the end (taken unsigned) is clamped.
static int seek_position(u32 &position, u32 size, long offset, int whence) {
  u32 p;
  if (whence == 0)
    p = static_cast<u32>(offset);
  else if (whence == 1)
    p = position + static_cast<u32>(offset);
  else
    p = size;
  if (p > size) {
    position = size;
    return -1;
  }
  position = p;
  return 0;
}

int diskfile_seek(void *handle, long offset, int whence) {
  int n = diskfile_slot_of(handle);
  if (n < 0) return -1;
  return seek_position(diskfile[n].position, diskfile[n].size, offset, whence);
}

u32 diskfile_tell(void *handle) {
  int n = diskfile_slot_of(handle);
  return n < 0 ? 0 : diskfile[n].position;
}

std::size_t diskfile_read(void *buffer, std::size_t item_size, std::size_t count, void *handle) {
  int n = diskfile_slot_of(handle);
  if (n < 0 || buffer == nullptr) return 0;
  diskfile_slot &s = diskfile[n];
  if (s.position >= s.size) return 0;
  std::size_t items = whole_items(item_size, count, diskfile_capacity - s.position);
  std::size_t bytes = items * item_size;
  std::memcpy(buffer, s.image_buffer + s.position, bytes);
  // Whatever of the request lies past the buffer reads as zeros.
  if (items < count) std::memset(static_cast<u8 *>(buffer) + bytes, 0, (count - items) * item_size);
  s.position += static_cast<u32>(bytes);
  return items;
}

std::size_t diskfile_write(const void *buffer, std::size_t item_size, std::size_t count, void *handle) {
  int n = diskfile_slot_of(handle);
  if (n < 0 || buffer == nullptr) return 0;
  diskfile_slot &s = diskfile[n];
  if (s.position >= s.size) return 0;
  std::size_t items = whole_items(item_size, count, s.size - s.position);
  std::size_t bytes = items * item_size;
  std::memcpy(s.image_buffer + s.position, buffer, bytes);
  s.position += static_cast<u32>(bytes);
  if (bytes) s.dirty = 1;
  return items;
}

void diskfile_free_all() {
  diskfile_save_all_changes();
  for (diskfile_slot &s : diskfile) {
    s.holds_image = 0;
    std::free(s.image_buffer);
    s.image_buffer = nullptr;
    s.in_use = 0;
  }
}

int romfile_load(const char *path) {
  if (path == nullptr) return -1;
  std::FILE *f = std::fopen(path, "rb");
  if (f == nullptr) return -1;
  std::free(romfile_data);
  romfile_data = static_cast<u8 *>(std::calloc(romfile_capacity, 1));
  long length = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (length < 0) length = 0;
  std::size_t want = static_cast<std::size_t>(length);
  if (want > romfile_capacity) want = romfile_capacity;
  std::size_t got = 0;
  if (romfile_data != nullptr && want) got = std::fread(romfile_data, 1, want, f);
  std::fclose(f);
  // The size is what was actually read, so a file that shrank while being read cannot
  // claim bytes that were never filled.
  romfile_size = static_cast<u32>(got);
  romfile_position = 0;
  return 0;
}

void *romfile_open(const char *path, const char *mode) {
  (void)mode;
  if (romfile_data == nullptr) romfile_load(path);
  return romfile_data;
}

std::size_t romfile_read(void *buffer, std::size_t item_size, std::size_t count, void *handle) {
  if (handle == nullptr || romfile_data == nullptr || buffer == nullptr) return 0;
  if (romfile_position >= romfile_size) return 0;
  std::size_t items = whole_items(item_size, count, romfile_size - romfile_position);
  std::size_t bytes = items * item_size;
  std::memcpy(buffer, romfile_data + romfile_position, bytes);
  romfile_position += static_cast<u32>(bytes);
  return items;
}

int romfile_seek(void *handle, long offset, int whence) {
  if (handle == nullptr || romfile_data == nullptr) return 0;
  return seek_position(romfile_position, romfile_size, offset, whence);
}

int romfile_close(void *handle) { return handle != nullptr && handle == romfile_data ? 0 : 1; }

// The forgotten contents are released: nobody keeps a pointer into them.
void romfile_forget() {
  std::free(romfile_data);
  romfile_data = nullptr;
  romfile_position = 0;
  romfile_size = 0;
}

void diskfile_reset() {
  for (diskfile_slot &s : diskfile) {
    std::free(s.image_buffer);
    std::free(s.loaded_copy);
    s = diskfile_slot{};
  }
  std::free(diff_scratch);
  diff_scratch = nullptr;
  romfile_forget();
}
